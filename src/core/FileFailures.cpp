#include "core/FileFailures.h"

#include <cerrno>
#include <wx/filename.h>

#include "tag/MP3File.h"
#include "tag/PathText.h"

namespace
{
constexpr size_t kNamedFiles = 5;
constexpr int kId3v1Bytes = 128;
} // namespace

wxString ShownName(const wxString& name)
{
    if (name.find_first_of(wxS("\r\n")) == wxString::npos)
        return name;
    wxString shown;
    shown.reserve(name.length());
    for (size_t i = 0; i < name.length(); ++i)
    {
        const wxUniChar c = name[i];
        if (c == wxS('\r') && i + 1 < name.length() && name[i + 1] == wxS('\n'))
            continue; // "\r\n" is one break
        shown += c == wxS('\r') || c == wxS('\n') ? wxUniChar(0x23CE) : c;
    }
    return shown;
}

wxString FileListMessage(const wxString& header, const std::vector<wxString>& lines)
{
    wxString text = header;
    for (size_t i = 0; i < lines.size() && i < kNamedFiles; ++i)
        text += wxS("\n") + lines[i];
    if (lines.size() > kNamedFiles)
        text += wxString::Format(wxS("\n... and %zu more."), lines.size() - kNamedFiles);
    return text;
}

wxString SaveFailureReason(const MP3File& file, const wxString& newName)
{
    const FileFailure& failure = file.lastFailure();
    const wxString text = failure.text();
    if (failure.step == FileFailure::Rename && !newName.empty())
        return wxS("not renamed to \"") + ShownName(newName) + wxS("\" (") + text + wxS(")");
    // The new name is taken but not yet sure to stay after a crash.
    if (failure.step == FileFailure::Sync && !newName.empty() && NameOfPath(file.fullPath()) == newName)
        return wxS("renamed to \"") + ShownName(newName) + wxS("\", but its folder could not be synced (") + text +
               wxS(")");
    // A tag that grows is written into a new file beside the old one.
    const bool denied = failure.error == EACCES || failure.error == EPERM || failure.error == EROFS;
    if (denied && failure.step != FileFailure::Open)
    {
        const wxString folder = FolderOfPath(file.fullPath());
        if (!folder.empty() && !wxFileName::IsDirWritable(folder))
            return text + wxS(" (the folder ") + ShownName(folder) + wxS(" is not writable)");
    }
    // The ID3v1 and Lyrics3 blocks are looked for in the last 128 bytes.
    if (failure.step == FileFailure::Lyrics3 && failure.error == 0 && failure.reason.empty() &&
        file.fileSize() < kId3v1Bytes)
        return FileFailure::StepName(failure.step) +
               wxS(": the file is shorter than an ID3v1 tag (128 bytes), so no tag can be written");
    return text;
}
