/*
 * Decides whether a pasted text may go into a field: only the Track field is checked, and there
 * the whole text, with blanks at either end trimmed, must be digits, or digits, '/' and digits.
 * ReadTrackText sorts the text into a kind, using SkipDigits, which also records whether every
 * number stays within the largest track number. AdmitPastedValue turns that kind into a yes, or a
 * warning through the prompter and a no. AdmitPastedPattern first lets through a Track pattern
 * that holds a placeholder.
 */
#include "core/PastedValue.h"

#include "core/Placeholders.h"
#include "core/Prompter.h"
#include "core/TextBudget.h"
#include "core/TrackNumber.h"

namespace
{
bool IsBlank(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

// What a pasted Track text is.
enum class TrackText
{
    Number,
    TooLarge, // a track number, one of whose numbers is beyond the largest taken
    Other,
};

// The digits from `at`: where they end, and whether they are a number within the
// largest track number (digits beyond its width are not read).
size_t SkipDigits(const wxString& text, size_t at, size_t end, bool& within)
{
    const size_t begin = at;
    long value = 0;
    while (at < end && IsDigit(text[at]))
    {
        // Only the first kMaxTrackDigits digits are added up, so a long run of digits cannot
        // overflow value; the length test below then marks such a run as not within.
        if (at - begin < size_t(kMaxTrackDigits))
            value = value * 10 + long(text[at].GetValue() - '0');
        ++at;
    }
    within = within && at - begin <= size_t(kMaxTrackDigits) && value <= kMaxTrackNumber;
    return at;
}

TrackText ReadTrackText(const wxString& text)
{
    size_t begin = 0;
    size_t end = text.length();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    bool within = true;
    size_t at = SkipDigits(text, begin, end, within);
    if (at == begin)
        return TrackText::Other;
    // A slash with no digits after it, as in "3/", makes the text Other rather than a track
    // number.
    if (at < end && text[at] == '/')
    {
        const size_t total = at + 1;
        at = SkipDigits(text, total, end, within);
        if (at == total)
            return TrackText::Other;
    }
    if (at != end)
        return TrackText::Other;
    return within ? TrackText::Number : TrackText::TooLarge;
}

void Tell(const wxString& text, const wxString& caption)
{
    // Without a prompter the refusal is silent, but the caller still gets false.
    if (Prompter::Exists())
        Prompter::Instance().message(text, caption, Prompter::Icon::Warning);
}
} // namespace

bool AdmitPastedValue(MP3FieldCode code, const wxString& text)
{
    if (code != MP3FieldCode::Track || text.empty())
        return true;
    switch (ReadTrackText(text))
    {
    case TrackText::Number:
        return true;
    case TrackText::TooLarge:
        Tell(wxString::Format(wxS("Nothing was changed: the pasted track number is too large. The Track field "
                                  "takes a number up to %s, written in at most %d digits, or a number and the "
                                  "total such as 3/12."),
                              GroupedNumber(kMaxTrackNumber), kMaxTrackDigits),
             wxS("Track number too large"));
        return false;
    case TrackText::Other:
        break;
    }
    Tell(wxS("Nothing was changed: the pasted text is not a track number. The Track field takes a number, or a "
             "number and the total such as 3/12."),
         wxS("Not a track number"));
    return false;
}

bool AdmitPastedPattern(MP3FieldCode code, const wxString& text)
{
    // A Track pattern such as "%#/12" is taken here even though, as written, it is not a track
    // number.
    return (code == MP3FieldCode::Track && HasPlaceholder(text)) || AdmitPastedValue(code, text);
}
