/*
 * Enforces the text budget and words its refusals. The Admit functions multiply a text's length by
 * the cells or pictures it is copied into and compare the product with kTextBudget. PasteText and
 * PrimaryPasteText read the clipboard with the budget as limit and pass the result through
 * Admitted. Messages reach the user only when a Prompter exists; otherwise refusals still return
 * false or an empty text.
 */
#include "core/TextBudget.h"

#include "core/ClipboardRead.h"
#include "core/Prompter.h"
#include "core/StringUtils.h"
#include "core/TextClipboard.h"

namespace
{
const wxChar kCaption[] = wxS("Text too long");

// "(16,777,216 characters, 64 MB in memory)"
wxString BudgetText()
{
    // With kTextBudget at 16 << 20 this reads 16,777,216 characters and 16,777,216 * 4 / 1048576 =
    // 64 MB.
    return wxString::Format(wxS("(%s characters, %s MB in memory)"), GroupedNumber(kTextBudget),
                            GroupedNumber(kTextBudget * 4 / 1048576));
}

void Tell(const wxString& text)
{
    if (Prompter::Exists())
        Prompter::Instance().message(text, kCaption, Prompter::Icon::Warning);
}

// Refuses one text of `length` characters (at least that many when `atLeast`).
void RefuseOneText(int64_t length, bool atLeast)
{
    Tell(wxString::Format(wxS("Nothing was changed: a text of %s%s characters is more than one change writes %s. "
                              "Use a shorter text."),
                          atLeast ? wxS("more than ") : wxS(""), GroupedNumber(length), BudgetText()));
}
} // namespace

wxString ClipboardFaultText(ClipboardText::Fault fault)
{
    // The deadline is in milliseconds and is shown in whole seconds.
    if (fault == ClipboardText::Fault::NoAnswer)
        return wxString::Format(wxS("Nothing was pasted: the program that holds the clipboard did not give its text "
                                    "within %d seconds."),
                                int(ClipboardRead::kDeadlineMs / 1000));
    if (fault == ClipboardText::Fault::OwnerGone)
        return wxS("Nothing was pasted: the program that held the clipboard ended before it gave its whole text.");
    // None and Stopped have no message.
    return wxString();
}

wxString NulsPastedText(size_t nuls)
{
    return wxString::Format(wxS("The pasted text held %s, which a tag field cannot hold: a NUL would end the text "
                                "where it is shown and split it into several values for other players. %s pasted "
                                "as %s."),
                            nuls == 1 ? wxString(wxS("a NUL character")) : GroupedNumber(int64_t(nuls)) + wxS(" NUL characters"),
                            nuls == 1 ? wxS("It was") : wxS("They were"), nuls == 1 ? wxS("a space") : wxS("spaces"));
}

wxString GroupedNumber(int64_t n)
{
    wxString digits = wxString::Format(wxS("%lld"), static_cast<long long>(n));
    const int start = n < 0 ? 1 : 0;
    // For 1234567, digits has 7 characters, so commas go in at 4 and then at 1, giving 1,234,567.
    // For a negative number start is 1, so no comma follows the minus sign.
    for (int i = int(digits.length()) - 3; i > start; i -= 3)
        digits.insert(size_t(i), wxS(","));
    return digits;
}

bool AdmitText(int64_t length, int64_t cells)
{
    const int64_t total = length * cells;
    // The budget is inclusive: a text of 1,048,576 characters in 16 cells makes exactly 16,777,216
    // and is admitted.
    if (total <= kTextBudget)
        return true;
    // One cell gets the shorter message, which names only the text's length.
    if (cells == 1)
        RefuseOneText(length, false);
    else
        Tell(wxString::Format(wxS("Nothing was changed: a text of %s characters in %s cells makes %s characters, "
                                  "more than one change writes %s. Select fewer cells or use a shorter text."),
                              GroupedNumber(length), GroupedNumber(cells), GroupedNumber(total), BudgetText()));
    return false;
}

bool AdmitDescription(int64_t length, int64_t pictures)
{
    const int64_t total = length * pictures;
    if (total <= kTextBudget)
        return true;
    Tell(wxString::Format(wxS("Nothing was changed: a description of %s characters for %s pictures makes %s "
                              "characters, more than one change writes %s. Select fewer files or use a shorter "
                              "description."),
                          GroupedNumber(length), GroupedNumber(pictures), GroupedNumber(total), BudgetText()));
    return false;
}

void RefuseReplacement(int64_t total, int64_t cells)
{
    Tell(wxString::Format(wxS("Nothing was changed: the replacements make %s characters in %s %s, more than one "
                              "change writes %s. Replace with a shorter text or in fewer cells."),
                          GroupedNumber(total), GroupedNumber(cells), cells == 1 ? wxS("cell") : wxS("cells"),
                          BudgetText()));
}
namespace
{
wxString Admitted(ClipboardText read)
{
    // Stopped is not reported here, and its read passes on to the steps below as it came.
    if (read.fault == ClipboardText::Fault::NoAnswer || read.fault == ClipboardText::Fault::OwnerGone)
    {
        if (Prompter::Exists())
            Prompter::Instance().message(ClipboardFaultText(read.fault), wxS("Paste"), Prompter::Icon::Warning);
        return wxString();
    }
    if (read.tooLong)
    {
        // atLeast makes the message say the text was longer than length.
        RefuseOneText(read.length, read.atLeast);
        return wxString();
    }
    // A NUL would end the text where it is shown and split the tag's text into values.
    if (const size_t nuls = SpacesForBreaks(read.text, false); nuls != 0 && Prompter::Exists())
        Prompter::Instance().message(NulsPastedText(nuls), wxS("Paste"), Prompter::Icon::Information);
    // The parameter is a copy, so its text is moved out rather than copied again.
    return std::move(read.text);
}
} // namespace

wxString PasteText()
{
    // The budget is the read's limit, so a longer clipboard text comes back as tooLong.
    return Admitted(TextClipboard::Get(kTextBudget));
}

wxString PrimaryPasteText()
{
    return Admitted(TextClipboard::GetPrimary(kTextBudget));
}
