// A one-line box and a combo box that take long texts, driven as a user does: keys
// typed over a held text, a middle click's paste of the primary selection, and pastes
// of another program's text, which is refused from its size when too long.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "SelectionOwner.h"
#include "core/TextClipboard.h"
#include "PeakMemory.h"
#include "shell/LongTextEntry.h"
#include "shell/MessageDialog.h"
#include "shell/ToolkitClipboard.h"

namespace
{
const wxString kRefusedFromSize = wxS("Nothing was changed: a text of more than 16,777,216 characters is more than one "
                                      "change writes (16,777,216 characters, 64 MB in memory). Use a shorter text.");


class LongTextEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TextClipboard::Install(&m_clipboard);
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("Long texts"), wxPoint(40, 40), wxSize(420, 140));
        auto* panel = new wxPanel(m_frame);
        m_box = new wxTextCtrl(panel, wxID_ANY);
        m_combo = new wxComboBox(panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxArrayString(1, &kChoice));
        TakeLongTexts(m_box, m_box);
        TakeLongTexts(m_combo, m_combo);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_box, 0, wxEXPAND | wxALL, 8);
        sizer->Add(m_combo, 0, wxEXPAND | wxALL, 8);
        panel->SetSizer(sizer);
        m_frame->Show();
        m_frame->Layout();
        ASSERT_TRUE(WaitPainted(m_frame));
    }
    void TearDown() override
    {
        m_frame->Destroy();
        Settle();
        TextClipboard::Uninstall(&m_clipboard);
    }

    // The box focused as a click does.
    void focus(wxWindow* box) { ASSERT_TRUE(FocusByPointer(box)); }
    void middleClick(wxWindow* box)
    {
        ClickAtScreen(box->GetScreenRect().GetPosition() + wxPoint(20, box->GetSize().y / 2), 0,
                      wxMOUSE_BTN_MIDDLE);
    }

    static inline const wxString kChoice = wxS("Rock");
    ToolkitClipboard m_clipboard;
    ScriptedPrompter m_prompter;
    PrompterScope m_prompts{m_prompter};
    wxFrame* m_frame = nullptr;
    wxTextCtrl* m_box = nullptr;
    wxComboBox* m_combo = nullptr;
};
} // namespace

// Typing over a held text replaces it with what is typed, as the keyboard gives it;
// Backspace and Delete empty the box; Ctrl+C and Ctrl+X take the text whole.
TEST_F(LongTextEntryTest, KeysOnAHeldText)
{
    const wxString held(wxS('h'), 20000);
    const struct
    {
        const char* typed;
        int key;
        int modifiers;
        const wxChar* after;
    } cases[] = {
        {"ab", 0, 0, wxS("ab")},
        {"Xy 1!", 0, 0, wxS("Xy 1!")},
        {nullptr, WXK_BACK, 0, wxS("")},
        {nullptr, WXK_DELETE, 0, wxS("")},
        {nullptr, 'X', wxMOD_CONTROL, wxS("")},
    };
    for (const auto& [window, entry] : {std::pair<wxWindow*, wxTextEntry*>{m_box, m_box}, {m_combo, m_combo}})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.typed ? c.typed : "key");
            SetEntryText(entry, held);
            focus(window);
            ASSERT_TRUE(EntryHoldsLongText(entry));
            if (c.typed)
                TypeText(c.typed);
            else
                PressKey(c.key, c.modifiers);
            EXPECT_EQ_SOON(wxString(c.after), EntryText(entry));
            EXPECT_FALSE(EntryHoldsLongText(entry));
            EXPECT_TRUE(entry->IsEditable());
            if (c.modifiers == wxMOD_CONTROL)
            {
                EXPECT_EQ(held, TextClipboard::Get());
            }
        }

    // With Caps Lock on, a letter comes as the keyboard gives it.
    SetEntryText(m_box, held);
    focus(m_box);
    PressKey(WXK_CAPITAL);
    TypeText("ab");
    PressKey(WXK_CAPITAL);
    EXPECT_EQ_SOON(wxS("AB"), EntryText(m_box));

    SetEntryText(m_box, held);
    TextClipboard::Put(wxS("other"));
    focus(m_box);
    PressKey('C', wxMOD_CONTROL);
    EXPECT_EQ_SOON(held, TextClipboard::Get());
    EXPECT_EQ(held, EntryText(m_box));
}

// A middle click pastes the primary selection where it points: a long one is held
// whole, one over the budget is refused from its size with the reason, its bytes not
// fetched.
TEST_F(LongTextEntryTest, MiddleClickPastesThePrimarySelectionWithinTheBudget)
{
    for (const auto& [window, entry] : {std::pair<wxWindow*, wxTextEntry*>{m_box, m_box}, {m_combo, m_combo}})
    {
        SCOPED_TRACE(window == m_box ? "text box" : "combo box");
        SetEntryText(entry, wxString());
        {
            SelectionOwner owner("PRIMARY", 5, 'p');
            ASSERT_TRUE(owner.waitOwning());
            middleClick(window);
            EXPECT_EQ_SOON(wxS("ppppp"), EntryText(entry));
        }
        {
            SetEntryText(entry, wxString());
            SelectionOwner owner("PRIMARY", 1000000, 'q');
            ASSERT_TRUE(owner.waitOwning());
            middleClick(window);
            ASSERT_TRUE_SOON(EntryHoldsLongText(entry));
            EXPECT_EQ(wxString(wxS('q'), 1000000), EntryText(entry));
        }
        {
            const wxString before = EntryText(entry);
            const size_t asked = m_prompter.asked.size();
            SelectionOwner owner("PRIMARY", int64_t(70) << 20, 'r');
            ASSERT_TRUE(owner.waitOwning());
            middleClick(window);
            ASSERT_TRUE_SOON(m_prompter.asked.size() > asked);
            EXPECT_EQ(kRefusedFromSize, m_prompter.asked[asked].text);
            EXPECT_EQ(before, EntryText(entry));
            EXPECT_EQ(0, owner.bytesSent());
        }
    }
}

// Another program's clipboard: a megabyte is taken whole; 70 MB are refused at once
// from their size, with the reason, without fetching them or the memory they take.
TEST_F(LongTextEntryTest, AnotherProgramsClipboard)
{
    {
        SelectionOwner owner("CLIPBOARD", 1000000, 'c');
        ASSERT_TRUE(owner.waitOwning());
        focus(m_box);
        PressKey('V', wxMOD_CONTROL);
        ASSERT_TRUE_SOON(EntryHoldsLongText(m_box));
        EXPECT_EQ(wxString(wxS('c'), 1000000), EntryText(m_box));
        EXPECT_EQ(1000000, owner.bytesSent());
    }
    SelectionOwner owner("CLIPBOARD", int64_t(70) << 20, 'd');
    ASSERT_TRUE(owner.waitOwning());
    focus(m_combo);
    const wxString before = EntryText(m_combo);
    ResetPeak();
    const int64_t peak = PeakBytes();
    PressKey('V', wxMOD_CONTROL);
    ASSERT_TRUE_SOON(!m_prompter.asked.empty());
    EXPECT_EQ(kRefusedFromSize, m_prompter.asked.back().text);
    EXPECT_EQ(wxS("Text too long"), m_prompter.asked.back().caption);
    EXPECT_EQ(before, EntryText(m_combo));
    EXPECT_EQ(1, owner.requests());
    EXPECT_EQ(0, owner.bytesSent());
    // 70 MB read would take 70 MB and more; the refusal takes next to nothing.
    EXPECT_LT(PeakBytes() - peak, int64_t(16) << 20);

    // The message as it shows: the whole reason, wrapped between its words.
    MessageDialog dialog(m_frame, m_prompter.asked.back().text, m_prompter.asked.back().caption,
                         Prompter::Icon::Warning, MessageDialog::Ok);
    RunModal(&dialog, [&] {
        wxString shown;
        std::function<void(wxWindow*)> read = [&](wxWindow* window) {
            for (wxWindow* child : window->GetChildren())
            {
                if (auto* label = wxDynamicCast(child, wxStaticText))
                    shown += label->GetLabel();
                read(child);
            }
        };
        read(&dialog);
        shown.Replace(wxS("\n"), wxS(" "));
        EXPECT_EQ(kRefusedFromSize, shown);
        SaveScreenshot(CaptureScreenOf(&dialog), wxS("long_text_refused_message"));
    });
}
