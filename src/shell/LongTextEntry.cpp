#include "shell/LongTextEntry.h"

#include <algorithm>
#include <unordered_map>
#include <wx/textctrl.h>
#include <wx/textentry.h>
#include <wx/window.h>

#include "core/DisplayText.h"
#include "core/TextBudget.h"
#include "core/TextClipboard.h"

namespace
{
// What a held text shows: its first line, at most this many characters; in a
// multi-line entry its first lines, at most so many of them and of their characters.
constexpr size_t kShownCharacters = 200;
constexpr size_t kShownLines = 100;
constexpr size_t kShownLinesCharacters = 10000;

struct Held
{
    wxWindow* control = nullptr;
    size_t editLimit = kEntryEditLimit;
    PasteCheck check;
    bool holding = false;
    wxString whole;
    wxString shown;
};

std::unordered_map<const wxTextEntry*, Held>& Entries()
{
    static std::unordered_map<const wxTextEntry*, Held> entries;
    return entries;
}

Held* HeldOf(const wxTextEntry* entry)
{
    auto it = Entries().find(entry);
    return it == Entries().end() ? nullptr : &it->second;
}

// The toolkit's value of the entry: with or without its text event.
void Show(wxTextEntry* entry, const wxString& text, bool notify)
{
    if (notify)
        entry->SetValue(text);
    else
        entry->ChangeValue(text);
}

bool IsMultiLine(const Held& held)
{
    auto* text = wxDynamicCast(held.control, wxTextCtrl);
    return text && text->IsMultiLine();
}

// The first lines of a long text, "..." after them.
wxString FirstLines(const wxString& text)
{
    size_t end = 0;
    for (size_t lines = 0; lines < kShownLines && end < text.length(); ++lines)
    {
        const size_t lineEnd = text.find(wxS('\n'), end);
        end = lineEnd == wxString::npos ? text.length() : lineEnd + 1;
    }
    return text.Left(std::min(end, kShownLinesCharacters)) + wxS("...");
}

void Hold(wxTextEntry* entry, Held& held, const wxString& text, bool notify)
{
    held.holding = true;
    held.whole = text;
    if (IsMultiLine(held))
        held.shown = FirstLines(text);
    else
    {
        held.shown = OneLineText(text, kShownCharacters);
        if (!held.shown.EndsWith(wxS("...")))
            held.shown += wxS("...");
    }
    entry->SetEditable(false);
    Show(entry, held.shown, notify);
    entry->SelectAll();
}

// The held text gives way to `text`, edited in the entry.
void Release(wxTextEntry* entry, Held& held, const wxString& text)
{
    held.holding = false;
    held.whole.clear();
    held.shown.clear();
    entry->SetEditable(true);
    Show(entry, text, true);
    entry->SetInsertionPointEnd();
}

bool Holding(const wxTextEntry* entry, Held* held)
{
    return held && held->holding && entry->GetValue() == held->shown;
}

// A pasted text replaces the characters from `from` to `to` (all of a held text).
void Insert(wxTextEntry* entry, Held& held, const wxString& pasted, long from, long to)
{
    if (pasted.empty())
        return;
    if (Holding(entry, &held))
    {
        if (!held.check || held.check(pasted))
            SetEntryText(entry, pasted, true);
        return;
    }
    const wxString now = entry->GetValue();
    const size_t kept = now.length() - size_t(to - from);
    if (!AdmitText(int64_t(kept + pasted.length()), 1))
        return;
    const bool edited = kept + pasted.length() <= held.editLimit;
    if (edited && !held.check)
    {
        entry->Replace(from, to, pasted);
        return;
    }
    const wxString text = now.Left(size_t(from)) + pasted + now.Mid(size_t(to));
    if (held.check && !held.check(text))
        return;
    if (edited)
        entry->Replace(from, to, pasted);
    else
        Hold(entry, held, text, true);
}

// A paste replaces the selection with the clipboard's text.
void Paste(wxTextEntry* entry, Held& held)
{
    const wxString pasted = PasteText();
    long from = 0;
    long to = 0;
    entry->GetSelection(&from, &to);
    Insert(entry, held, pasted, from, to);
}

// A middle click pastes the primary selection where it points, as the toolkit does.
void PastePrimary(wxWindow* control, wxTextEntry* entry, Held& held, const wxPoint& at)
{
    const wxString pasted = PrimaryPasteText();
    long where = entry->GetInsertionPoint();
    if (auto* text = wxDynamicCast(control, wxTextCtrl))
    {
        long hit = 0;
        if (text->HitTest(at, &hit) != wxTE_HT_UNKNOWN)
            where = std::min(hit, entry->GetLastPosition());
    }
    Insert(entry, held, pasted, where, where);
    // Focused after the paste: the toolkit selects a text focused, and its selection
    // becomes the primary selection.
    if (wxWindow::FindFocus() == control)
        return;
    control->SetFocus();
    if (Holding(entry, &held))
        entry->SelectAll();
    else
        entry->SetInsertionPoint(std::min(where + long(pasted.length()), entry->GetLastPosition()));
}
} // namespace

void TakeLongTexts(wxWindow* control, wxTextEntry* entry, size_t editLimit, PasteCheck check)
{
    if (HeldOf(entry))
        return;
    Held& held = Entries()[entry];
    held.control = control;
    held.editLimit = editLimit;
    held.check = std::move(check);
    control->Bind(wxEVT_TEXT_PASTE, [entry](wxClipboardTextEvent&) {
        if (Held* held = HeldOf(entry))
            Paste(entry, *held);
    });
    control->Bind(wxEVT_TEXT_COPY, [entry](wxClipboardTextEvent& event) {
        Held* held = HeldOf(entry);
        if (!Holding(entry, held))
        {
            event.Skip();
            return;
        }
        TextClipboard::Put(held->whole);
    });
    control->Bind(wxEVT_TEXT_CUT, [entry](wxClipboardTextEvent& event) {
        Held* held = HeldOf(entry);
        if (!Holding(entry, held))
        {
            event.Skip();
            return;
        }
        if (TextClipboard::Put(held->whole))
            Release(entry, *held, wxString());
    });
    // Typing over a held text, or deleting it, replaces it whole. The entry is
    // read-only then, so it is emptied and made editable as the key goes down; the
    // toolkit then types the character as the keyboard gives it.
    control->Bind(wxEVT_KEY_DOWN, [entry](wxKeyEvent& event) {
        Held* held = HeldOf(entry);
        if (!Holding(entry, held) || event.ControlDown() || event.AltDown() || event.MetaDown())
        {
            event.Skip();
            return;
        }
        const int key = event.GetKeyCode();
        if (key == WXK_BACK || key == WXK_DELETE || key == WXK_NUMPAD_DELETE)
        {
            Release(entry, *held, wxString());
            return;
        }
        event.Skip();
        const wxChar typed = event.GetUnicodeKey();
        if (typed != WXK_NONE && typed >= 32 && typed != 127)
            Release(entry, *held, wxString());
    });
    // The toolkit's own middle-click paste would cut a long text to what its entry
    // holds, without a word.
    control->Bind(wxEVT_MIDDLE_DOWN, [entry, control](wxMouseEvent& event) {
        Held* held = HeldOf(entry);
        if (!held || !control->IsEnabled() || !(entry->IsEditable() || Holding(entry, held)))
        {
            event.Skip();
            return;
        }
        PastePrimary(control, entry, *held, event.GetPosition());
    });
    control->Bind(wxEVT_DESTROY, [entry, control](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == control)
            Entries().erase(entry);
    });
}

wxString EntryText(const wxTextEntry* entry)
{
    Held* held = HeldOf(entry);
    return Holding(entry, held) ? held->whole : entry->GetValue();
}

void SetEntryText(wxTextEntry* entry, const wxString& text, bool notify)
{
    Held* held = HeldOf(entry);
    if (held && text.length() > held->editLimit)
    {
        Hold(entry, *held, text, notify);
        return;
    }
    if (held && held->holding)
    {
        held->holding = false;
        held->whole.clear();
        held->shown.clear();
        entry->SetEditable(true);
    }
    Show(entry, text, notify);
}

bool EntryHoldsLongText(const wxTextEntry* entry)
{
    return Holding(entry, HeldOf(entry));
}
