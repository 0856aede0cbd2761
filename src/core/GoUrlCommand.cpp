/*
 * Decides whether a tag's web address may go to the desktop opener; when it may not, or no opener
 * starts, it copies the address to the clipboard and tells the user.
 */
#include "core/GoUrlCommand.h"

#include "core/CurrentFile.h"
#include "core/Prompter.h"
#include "core/TextClipboard.h"

#include <memory>

bool GoUrlCommand::IsSafeWebAddress(const wxString& url)
{
    const wxString lower = url.Lower();
    if (!lower.StartsWith(wxS("http://")) && !lower.StartsWith(wxS("https://")))
        return false;
    for (wxUniChar c : url)
    {
        const wxUint32 v = c.GetValue();
        // Refuses the C0 controls, DEL and the C1 controls (0x7F..0x9F), and the Unicode line and
        // paragraph separators.
        if (v < 0x20 || (v >= 0x7F && v <= 0x9F) || v == 0x2028 || v == 0x2029)
            return false;
    }
    return true;
}

bool GoUrlCommand::execute()
{
    wxString url = m_url;
    url.Trim(true).Trim(false);
    if (url.empty())
        return false;
    // An opener that starts and later finds nothing to open the address with is
    // reported as Play and Help report it; one that does not start comes below.
    auto started = std::make_shared<bool>(false);
    // The flag is shared with the callback, which may run after execute has returned. It turns
    // true only when OpenWithDesktop reports a start, so a later failure is reported only for an
    // opener that did start.
    const auto failedLater = [url, started] {
        if (*started)
            ReportNothingOpens(url, wxS("Error"));
    };
    if (IsSafeWebAddress(url) && (*started = OpenWithDesktop(url, failedLater)))
        return true;

    // The trimmed address goes to the clipboard even when no Prompter exists to say so.
    TextClipboard::Put(url);
    if (Prompter::Exists())
        Prompter::Instance().message(wxString::Format(wxS("%s\n\n%s\n\n%s\n%s"),
                                                      wxS("Can not find a browser to open the following URL:"), url,
                                                      wxS("This URL was copied to the clipboard."),
                                                      wxS("You can paste it in the address line of your browser by yourself.")),
                                     wxS("Error"), Prompter::Icon::Error);
    return false;
}
