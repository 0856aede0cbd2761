#pragma once

#include <cstdint>
#include <vector>
#include <wx/string.h>

// What a read of the clipboard's text gave.
struct ClipboardText
{
    wxString text;        // the whole text; empty when there is none or it was too long
    int64_t length = 0;   // its characters (a text too long: see atLeast)
    bool tooLong = false; // more characters than the read allowed: nothing was read
    bool atLeast = false; // too long, and longer than `length` characters
    // Why a read of another program's text gave nothing, besides its length.
    enum class Fault
    {
        None,
        NoAnswer,  // the owner did not send its text within the read's deadline
        OwnerGone, // the owner ended before it sent all of it
        Stopped,   // the user pressed Stop
    };
    Fault fault = Fault::None;
};

// The clipboard's plain text, as commands and windows put it there and take it from
// there. The program installs the toolkit's clipboard; a test installs a fake over it,
// and the one installed before comes back when the fake goes. Without one installed,
// nothing is copied and nothing is pasted.
class TextClipboard
{
public:
    virtual ~TextClipboard() = default;
    // Replaces the clipboard's content with the text; false when the clipboard
    // could not be opened.
    virtual bool setText(const wxString& text) = 0;
    // The clipboard's text; empty when it holds none or could not be opened. A
    // clipboard that only records what it is given (a test's) gives nothing back.
    virtual wxString text() { return wxString(); }
    // The clipboard's text when it has at most `limit` characters; a longer one is
    // refused from its size, without being read whole where the clipboard tells its
    // size first. By default the text is read, then measured.
    virtual ClipboardText read(int64_t limit)
    {
        ClipboardText got;
        got.text = text();
        got.length = int64_t(got.text.length());
        if (got.length > limit)
        {
            got.text.clear();
            got.tooLong = true;
        }
        return got;
    }

    // The primary selection's text (what a middle click pastes on X) within `limit`
    // characters, as read() gives the clipboard's; none by default.
    virtual ClipboardText readPrimary(int64_t) { return ClipboardText(); }

    // Puts the text on the installed clipboard; false when there is none or it failed.
    static bool Put(const wxString& text) { return Installed() && Installed()->setText(text); }
    // The installed clipboard's text; empty without one.
    static wxString Get() { return Installed() ? Installed()->text() : wxString(); }
    // The installed clipboard's text within `limit` characters (read above).
    static ClipboardText Get(int64_t limit) { return Installed() ? Installed()->read(limit) : ClipboardText(); }
    // The primary selection's text within `limit` characters (readPrimary above).
    static ClipboardText GetPrimary(int64_t limit)
    {
        return Installed() ? Installed()->readPrimary(limit) : ClipboardText();
    }

    static void Install(TextClipboard* clipboard) { Stack().push_back(clipboard); }
    static void Uninstall(TextClipboard* clipboard)
    {
        for (auto it = Stack().begin(); it != Stack().end(); ++it)
            if (*it == clipboard)
            {
                Stack().erase(it);
                return;
            }
    }
    static TextClipboard* Installed() { return Stack().empty() ? nullptr : Stack().back(); }

private:
    static std::vector<TextClipboard*>& Stack()
    {
        static std::vector<TextClipboard*> installed;
        return installed;
    }
};
