#include "core/PastedValue.h"

#include "core/Prompter.h"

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

// Digits from `at`; where they end.
size_t SkipDigits(const wxString& text, size_t at, size_t end)
{
    while (at < end && IsDigit(text[at]))
        ++at;
    return at;
}
} // namespace

bool IsTrackNumber(const wxString& text)
{
    size_t begin = 0;
    size_t end = text.length();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    size_t at = SkipDigits(text, begin, end);
    if (at == begin)
        return false;
    if (at < end && text[at] == '/')
    {
        const size_t total = at + 1;
        at = SkipDigits(text, total, end);
        if (at == total)
            return false;
    }
    return at == end;
}

bool AdmitPastedValue(MP3FieldCode code, const wxString& text)
{
    if (code != MP3FieldCode::Track || text.empty() || IsTrackNumber(text))
        return true;
    if (Prompter::Exists())
        Prompter::Instance().message(wxS("Nothing was changed: the pasted text is not a track number. The Track "
                                         "field takes a number, or a number and the total such as 3/12."),
                                     wxS("Not a track number"), Prompter::Icon::Warning);
    return false;
}
