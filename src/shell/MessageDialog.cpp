#include "shell/MessageDialog.h"

#include <algorithm>
#include <string>
#include <vector>
#include <wx/artprov.h>
#include <wx/display.h>
#include <wx/msgout.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
constexpr wchar_t kEllipsis = L'\u2026';
// The fewest characters a part of a line is cut to.
constexpr size_t kLeastPart = 16;
// The most lines one line of the text is wrapped into.
constexpr size_t kMostWrappedLines = 4;

// The line wrapped between its words into lines of at most `maxChars`; false when a
// word is longer than that or the line would take more than a few lines.
bool WrapLine(const std::wstring& line, size_t maxChars, std::wstring& wrapped)
{
    wrapped.clear();
    size_t lines = 1;
    size_t lineStart = 0;
    for (size_t start = 0; start < line.length();)
    {
        size_t end = line.find(L' ', start);
        if (end == std::wstring::npos)
            end = line.length();
        if (end - start > maxChars)
            return false;
        if (end - lineStart > maxChars)
        {
            // The space before this word becomes the line break.
            if (++lines > kMostWrappedLines)
                return false;
            wrapped.back() = L'\n';
            lineStart = start;
        }
        wrapped.append(line, start, end - start);
        if (end < line.length())
            wrapped += L' ';
        start = end + 1;
    }
    return true;
}

// `text` in `keep` characters: its start, "…", its end.
std::wstring MiddleCut(const std::wstring& text, size_t keep)
{
    if (text.length() <= keep)
        return text;
    if (keep == 0)
        return std::wstring();
    const size_t head = keep / 2;
    const size_t tail = keep - 1 - head;
    return text.substr(0, head) + kEllipsis + text.substr(text.length() - tail);
}

// What separates the parts of a line that are cut one by one: quotes, brackets and
// ": " (a path and what is said of it).
size_t SeparatorAt(const std::wstring& line, size_t i)
{
    const wchar_t c = line[i];
    if (c == L'"' || c == L'\'' || c == L'(' || c == L')')
        return 1;
    if (c == L':' && i + 1 < line.length() && line[i + 1] == L' ')
        return 2;
    return 0;
}

std::wstring ShortenLine(const std::wstring& line, size_t maxChars, bool& cut)
{
    if (line.length() <= maxChars)
        return line;
    std::wstring wrapped;
    if (WrapLine(line, maxChars, wrapped))
        return wrapped;
    cut = true;
    // Text parts and separators in turn: pieces[0], [2], ... are text.
    std::vector<std::wstring> pieces(1);
    for (size_t i = 0; i < line.length();)
    {
        if (const size_t separator = SeparatorAt(line, i))
        {
            pieces.push_back(line.substr(i, separator));
            pieces.emplace_back();
            i += separator;
        }
        else
            pieces.back() += line[i++];
    }
    // The longest text parts are cut to one length, the longest that lets the line
    // fit (each keeps at least a few characters); shorter parts stay whole.
    std::vector<size_t> lengths;
    size_t textLength = 0;
    for (size_t i = 0; i < pieces.size(); i += 2)
    {
        lengths.push_back(pieces[i].length());
        textLength += pieces[i].length();
    }
    const size_t separators = line.length() - textLength;
    if (separators < maxChars)
    {
        std::sort(lengths.begin(), lengths.end());
        size_t budget = maxChars - separators;
        size_t cap = 0;
        for (size_t i = 0; i < lengths.size(); ++i)
        {
            const size_t share = budget / (lengths.size() - i);
            if (lengths[i] > share)
            {
                cap = share;
                break;
            }
            budget -= lengths[i];
        }
        cap = std::max(cap, kLeastPart);
        for (size_t i = 0; i < pieces.size(); i += 2)
            pieces[i] = MiddleCut(pieces[i], cap);
    }
    std::wstring shortened;
    for (const std::wstring& piece : pieces)
        shortened += piece;
    return MiddleCut(shortened, maxChars);
}

wxArtID ArtOf(Prompter::Icon icon, MessageDialog::Buttons buttons)
{
    if (buttons != MessageDialog::Ok)
        return wxASCII_STR(wxART_QUESTION);
    switch (icon)
    {
    case Prompter::Icon::Warning: return wxASCII_STR(wxART_WARNING);
    case Prompter::Icon::Error: return wxASCII_STR(wxART_ERROR);
    case Prompter::Icon::Information: break;
    }
    return wxASCII_STR(wxART_INFORMATION);
}
} // namespace

wxString ShortenLongLines(const wxString& text, size_t maxChars, bool* cut)
{
    bool anyCut = false;
    const std::wstring all = text.ToStdWstring();
    std::wstring out;
    out.reserve(std::min(all.length(), all.length() / std::max<size_t>(maxChars, 1) * 2 + maxChars));
    for (size_t start = 0; start <= all.length();)
    {
        size_t end = all.find(L'\n', start);
        if (end == std::wstring::npos)
            end = all.length();
        out += ShortenLine(all.substr(start, end - start), maxChars, anyCut);
        if (end < all.length())
            out += L'\n';
        start = end + 1;
    }
    if (cut)
        *cut = anyCut;
    return wxString(out);
}

MessageDialog::MessageDialog(wxWindow* parent, const wxString& text, const wxString& caption, Prompter::Icon icon,
                             Buttons buttons)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    const wxRect screen = wxDisplay(parent ? parent : this).GetClientArea();
    // The text takes at most three quarters of the screen's width and two thirds of
    // its height; the icon, the buttons and the borders the rest.
    const wxSize most(screen.width * 3 / 4, screen.height * 2 / 3);
    const size_t maxChars = size_t(std::max(20, most.x / std::max(1, GetCharWidth())));
    m_shown = ShortenLongLines(text, maxChars, &m_shortened);
    if (m_shortened)
        wxMessageOutputStderr().Printf(wxS("%s: %s\n"), caption, text);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(ArtOf(icon, buttons), wxASCII_STR(wxART_MESSAGE_BOX))),
              0, wxALL, 10);
    const size_t lines = size_t(std::count(m_shown.begin(), m_shown.end(), wxUniChar('\n'))) + 1;
    const size_t fittingLines = size_t(std::max(1, most.y / std::max(1, GetCharHeight())));
    wxStaticText* label = nullptr;
    if (lines <= fittingLines)
    {
        label = new wxStaticText(this, wxID_ANY, m_shown);
        const wxSize best = label->GetBestSize();
        if (best.x > most.x || best.y > most.y)
        {
            label->Destroy();
            label = nullptr;
        }
    }
    if (label)
        body->Add(label, 1, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, 10);
    else
    {
        // A list longer than the screen: the box scrolls.
        // As wide as its longest line, about, and no wider than the text may be.
        size_t longest = 0;
        for (size_t start = 0; start < m_shown.length();)
        {
            size_t end = m_shown.find(wxS('\n'), start);
            if (end == wxString::npos)
                end = m_shown.length();
            longest = std::max(longest, end - start);
            start = end + 1;
        }
        const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
        const wxSize size(std::min(most.x, int(longest) * GetCharWidth() + scrollBar + 2 * GetCharWidth()), most.y);
        m_scrolled = new wxTextCtrl(this, wxID_ANY, m_shown, wxDefaultPosition, size,
                                    wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxHSCROLL);
        m_scrolled->SetInitialSize(size);
        body->Add(m_scrolled, 1, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, 10);
    }

    long flags = wxOK;
    if (buttons == YesNo)
        flags = wxYES_NO;
    else if (buttons == YesNoCancel)
        flags = wxYES_NO | wxCANCEL;
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(body, 1, wxEXPAND);
    if (wxSizer* row = CreateSeparatedButtonSizer(flags))
        all->Add(row, 0, wxEXPAND | wxALL, 10);
    if (buttons == YesNo)
        SetEscapeId(wxID_NO);
    SetSizerAndFit(all);
    wxSize size = GetSize();
    size.DecTo(screen.GetSize());
    SetSize(size);
}
