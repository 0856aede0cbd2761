/*
 * Drives the picture dialogs: the file-type wildcard, the ArtParamsCtrl panel in its two variants,
 * the "Edit picture properties" dialog, and the open and save file dialogs, both directly and
 * through DialogPrompter. A modal hook records the dialog being shown, and DialogDriver polls that
 * record on a timer so it can act inside a ShowModal loop. Focus and typing go through the UI
 * action simulator, and most results are checked after the event loop settles. TempSettings keeps
 * the stored folders and choices apart between tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "TempSettings.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "TestSupport.h"
#include "core/TextBudget.h"
#include "core/TextClipboard.h"
#include "shell/ArtFileDialog.h"
#include "shell/ArtParamsCtrl.h"
#include "shell/DialogPrompter.h"
#include "shell/EditArtParamsDialog.h"
#include "shell/LongTextEntry.h"

namespace
{
// The modal dialog that is showing, as the modal hook saw it: native dialogs (the
// GTK file chooser) are not among the top-level windows.
class ShownDialogHook : public wxModalDialogHook
{
public:
    // Registering in the constructor and unregistering in the destructor ties the hook's life to
    // the object.
    ShownDialogHook() { Register(); }
    ~ShownDialogHook() override { Unregister(); }
    wxDialog* shown = nullptr;

protected:
    // Returning wxID_NONE lets the dialog show normally; the hook only records it.
    int Enter(wxDialog* dialog) override
    {
        shown = dialog;
        return wxID_NONE;
    }
    // The record is cleared only when the dialog that ends is the one recorded, so an unrelated
    // dialog ending leaves it alone.
    void Exit(wxDialog* dialog) override
    {
        if (shown == dialog)
            shown = nullptr;
    }
};

ShownDialogHook& Hook()
{
    // Creating the hook on first use makes sure it is registered before any dialog that a test
    // wants to see is shown.
    static ShownDialogHook* hook = new ShownDialogHook;   // lives as long as the program
    return *hook;
}

wxDialog* ShownDialog()
{
    return Hook().shown;
}

// Runs `act` on the modal dialog as soon as it shows.
class DialogDriver : public wxTimer
{
public:
    explicit DialogDriver(std::function<void(wxDialog&)> act) : m_act(std::move(act))
    {
        // Touching Hook() here registers the hook before the caller's ShowModal starts, so Enter
        // sees that dialog.
        Hook();
        Start(50);
    }
    // Runs every 50 ms until a recorded dialog is on screen. It stops the timer before acting, so
    // `m_act` runs only once, and this driver then stays idle while a later dialog shows.
    void Notify() override
    {
        wxDialog* dlg = ShownDialog();
        if (!dlg || !dlg->IsShownOnScreen())
            return;
        Stop();
        WaitPainted(dlg);
        m_act(*dlg);
    }

private:
    std::function<void(wxDialog&)> m_act;
};

// Types into the focused window and empties it again with Ctrl+A and Backspace.
void TypeThenClear(wxTextCtrl* text, const char* typed)
{
    // Typing goes to whichever window has focus, so focus is set and allowed to settle first.
    text->SetFocus();
    Settle();
    wxUIActionSimulator sim;
    sim.Text(typed);
    // ASSERT inside this helper returns only from the helper. The calling test goes on, although
    // the failure is still recorded.
    ASSERT_EQ_SOON(wxString::FromUTF8(typed), text->GetValue());
    sim.Char('a', wxMOD_CONTROL);
    sim.Char(WXK_BACK);
    ASSERT_EQ_SOON(wxString(), text->GetValue());
}

void ChooseEntry(wxChoice* choice, int entry)
{
    // SetSelection changes the choice without sending an event, so the wxEVT_CHOICE is built and
    // processed by hand to reach the control's handler.
    choice->SetSelection(entry);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetInt(entry);
    event.SetEventObject(choice);
    choice->ProcessWindowEvent(event);
}
} // namespace

TEST(PictureDialogs, WildcardOffersUpperCaseNamesAndNoEmptyPattern)
{
    const wxString wildcard = PictureWildcard();
    EXPECT_TRUE(wildcard.StartsWith(wxS("All picture files|*.jpg;*.JPG;*.jpeg;*.JPEG;*.png;*.PNG;")));
    EXPECT_NE(wxNOT_FOUND, wildcard.Find(wxS("JPEG (*.jpg;*.jpeg)|*.jpg;*.JPG;*.jpeg;*.JPEG|PNG")));
    EXPECT_NE(wxNOT_FOUND, wildcard.Find(wxS("*.GIF")));
    // Any empty pattern would leave ";|" or ";;" where the patterns are joined, or a ";" at the
    // very end.
    EXPECT_EQ(wxNOT_FOUND, wildcard.Find(wxS(";|")));
    EXPECT_EQ(wxNOT_FOUND, wildcard.Find(wxS(";;")));
    // Five filters, each a name field and a pattern field, give ten fields and so nine separators.
    EXPECT_FALSE(wildcard.EndsWith(wxS(";")));
    // Five filters, each a name and its patterns.
    EXPECT_EQ(9u, wildcard.Freq(wxUniChar('|')));
}

TEST(PictureDialogs, ArtParamsVariantsAndWhatTheUserTypes)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Params"));
    // Variant 1 fixes the choice at link and disables both the link choice and the type choice.
    // Variant 2, below, starts at embed with both enabled.
    auto* links = new ArtParamsCtrl(frame, 1);
    EXPECT_EQ(1, links->embedOrLinkCtrl()->GetSelection());
    EXPECT_FALSE(links->embedOrLinkCtrl()->IsEnabled());
    EXPECT_FALSE(links->typeCtrl()->IsEnabled());
    EXPECT_TRUE(links->isLinkSelected());
    links->Destroy();

    auto* params = new ArtParamsCtrl(frame, 2);
    frame->SetClientSize(params->GetBestSize());
    frame->Show();
    WaitPainted(frame);
    EXPECT_EQ(0, params->embedOrLinkCtrl()->GetSelection());
    EXPECT_TRUE(params->embedOrLinkCtrl()->IsEnabled());
    EXPECT_TRUE(params->typeCtrl()->IsEnabled());
    EXPECT_FALSE(params->isLinkSelected());
    // Twenty types: type 20 is not offered.
    EXPECT_EQ(20u, params->typeCtrl()->GetCount());
    EXPECT_EQ(0, params->getPictureType());

    params->descriptionCtrl()->SetFocus();
    Settle();
    wxUIActionSimulator().Text("Front");
    EXPECT_EQ_SOON(wxS("Front"), params->getDescription());
    // Clearing what was typed must also clear what getDescription reports, not just the text box.
    TypeThenClear(params->descriptionCtrl(), "x");
    EXPECT_EQ_SOON(wxString(), params->getDescription());
    ChooseEntry(params->typeCtrl(), 4);
    EXPECT_EQ(4, params->getPictureType());
    SaveScreenshot(frame, wxS("art-params"));
    frame->Destroy();
    Settle();
}

// The description takes a pasted megabyte whole, in the open dialog's panel and in
// "Edit picture properties"; a text over the budget is refused at once with the
// reason, the description as it was.
TEST(PictureDialogs, DescriptionTakesAPasteWholeOrRefusesIt)
{
    ScriptedPrompter prompter;
    PrompterScope scope(prompter);
    wxString megabyte;
    // Each part is "Part " plus five digits plus a space (11 characters) and 89 'd's, 100
    // characters in all. Ten thousand parts make 1,000,000 characters.
    for (int i = 0; i < 10000; ++i)
        megabyte += wxString::Format(wxS("Part %05d "), i + 1) + wxString(wxS('d'), 89);
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Params"), wxPoint(20, 20));
    auto* params = new ArtParamsCtrl(frame, 2);
    frame->SetClientSize(params->GetBestSize());
    frame->Show();
    ASSERT_TRUE(WaitPainted(frame));
    // The two windows are moved apart so each text box can be focused by the pointer without the
    // other covering it.
    auto* dialog = new EditArtParamsDialog(frame, wxS("Front"), 3, 0);
    dialog->Move(20, 400);
    dialog->Show();
    ASSERT_TRUE(WaitPainted(dialog));

    const struct
    {
        wxTextCtrl* box;
        std::function<wxString()> description;
    } entries[] = {
        {params->descriptionCtrl(), [params] { return params->getDescription(); }},
        {dialog->descriptionCtrl(), [dialog] { return dialog->getDescription(); }},
    };
    for (const auto& entry : entries)
    {
        // The same steps run on both boxes: a whole paste, then an oversized paste, then a paste
        // with a NUL.
        ASSERT_TRUE(TextClipboard::Put(megabyte));
        ASSERT_TRUE(FocusByPointer(entry.box));
        PressKey('A', wxMOD_CONTROL);
        PressKey('V', wxMOD_CONTROL);
        EXPECT_EQ_SOON(megabyte, entry.description());
        EXPECT_TRUE(EntryHoldsLongText(entry.box));

        // The prompt count is taken before the oversized paste, so the wait below ends only when a
        // new prompt arrives.
        const size_t asked = prompter.asked.size();
        // 17,000,000 characters is over the 16,777,216 limit quoted in the message, so the paste
        // is refused and the megabyte stays.
        ASSERT_TRUE(TextClipboard::Put(wxString(wxS('x'), 17000000)));
        PressKey('V', wxMOD_CONTROL);
        ASSERT_TRUE_SOON(prompter.asked.size() > asked);
        EXPECT_EQ(wxS("Text too long"), prompter.asked.back().caption);
        EXPECT_EQ(wxS("Nothing was changed: a text of 17,000,000 characters is more than one change writes "
                      "(16,777,216 characters, 64 MB in memory). Use a shorter text."),
                  prompter.asked.back().text);
        EXPECT_EQ(megabyte, entry.description());

        // A NUL pasted becomes a space, and the user is told.
        ASSERT_TRUE(TextClipboard::Put(wxString(L"before\0after", 12)));
        PressKey('A', wxMOD_CONTROL);
        PressKey('V', wxMOD_CONTROL);
        EXPECT_EQ_SOON(wxS("before after"), entry.description());
        EXPECT_EQ(NulsPastedText(1), prompter.asked.back().text);
        EXPECT_EQ(wxS("Paste"), prompter.asked.back().caption);
    }
    // Emptying the clipboard keeps the large text from reaching later tests.
    TextClipboard::Put(wxString());
    dialog->Destroy();
    frame->Destroy();
    Settle();
}

TEST(PictureDialogs, EditPropertiesKeepsAnUntouchedTypeAndEndsWithItsButtons)
{
    // Type 20 has no entry: left untouched it stays 20. "&Ok" ends the run with 5100.
    int result = 0;
    {
        // Each dialog lives in its own block. The dialog and its driver, whose timer this stops,
        // are destroyed before the next block starts.
        EditArtParamsDialog dlg(nullptr, wxS("Front"), 20, 0);
        EXPECT_EQ(wxS("Edit picture properties"), dlg.GetTitle());
        EXPECT_EQ(wxS("Front"), dlg.descriptionCtrl()->GetValue());
        EXPECT_TRUE(dlg.typeCtrl()->IsEnabled());
        DialogDriver driver([](wxDialog& d) {
            SaveScreenshot(&d, wxS("edit-picture-properties"));
            auto* ok = dynamic_cast<wxButton*>(d.FindWindow(wxID_OK));
            ASSERT_TRUE(ok);
            EXPECT_EQ(wxS("&Ok"), ok->GetLabel());
            ClickCentre(ok);
        });
        result = dlg.ShowModal();
        EXPECT_EQ(5100, result);
        // With no entry for type 20, the type comes back unchanged when the user never touches the
        // choice.
        EXPECT_EQ(20, dlg.getPictureType());
        EXPECT_EQ(wxS("Front"), dlg.getDescription());
    }
    // Flag 1: the type is off, the typed description comes back; "&Cancel" gives 5101.
    {
        EditArtParamsDialog dlg(nullptr, wxS("Front"), 3, 1);
        // With flag 1 the type choice is disabled, yet it still shows entry 3 and reports 3 back.
        EXPECT_FALSE(dlg.typeCtrl()->IsEnabled());
        EXPECT_EQ(3, dlg.typeCtrl()->GetSelection());
        DialogDriver driver([&dlg](wxDialog& d) {
            dlg.descriptionCtrl()->SetFocus();
            Settle();
            wxUIActionSimulator sim;
            // Ctrl+A selects the old text, so typing replaces "Front" instead of adding to it.
            sim.Char('a', wxMOD_CONTROL);
            sim.Text("Back");
            ASSERT_EQ_SOON(wxS("Back"), dlg.descriptionCtrl()->GetValue());
            auto* cancel = dynamic_cast<wxButton*>(d.FindWindow(wxID_CANCEL));
            ASSERT_TRUE(cancel);
            EXPECT_EQ(wxS("&Cancel"), cancel->GetLabel());
            ClickCentre(cancel);
        });
        EXPECT_EQ(5101, dlg.ShowModal());
        EXPECT_EQ(wxS("Back"), dlg.getDescription());
        EXPECT_EQ(3, dlg.getPictureType());
    }
}

TEST(PictureDialogs, PrompterAsksThePropertiesWithTheMainWindowAsParent)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Main"));
    frame->Show();
    DialogPrompter prompter(frame);
    wxWindow* parent = nullptr;
    DialogDriver driver([&](wxDialog& dlg) {
        parent = dlg.GetParent();
        auto* edit = dynamic_cast<EditArtParamsDialog*>(&dlg);
        ASSERT_TRUE(edit);
        edit->descriptionCtrl()->SetValue(wxS("Back"));
        ChooseEntry(edit->typeCtrl(), 4);
        dlg.EndModal(wxID_OK);
    });
    // The `true` argument leaves the type choice enabled. The `false` in the second call disables
    // it, which typeEnabled records.
    const auto edited = prompter.editPictureProperties({wxS("Front"), 3}, true);
    ASSERT_TRUE(edited.has_value());
    EXPECT_EQ(wxS("Back"), edited->description);
    EXPECT_EQ(4, edited->pictureType);
    EXPECT_EQ(frame, parent);

    bool typeEnabled = true;
    // The first driver stopped itself when it acted, so only this one acts on the second dialog.
    DialogDriver cancel([&](wxDialog& dlg) {
        typeEnabled = dynamic_cast<EditArtParamsDialog&>(dlg).typeCtrl()->IsEnabled();
        dlg.EndModal(wxID_CANCEL);
    });
    EXPECT_FALSE(prompter.editPictureProperties({wxS("Front"), 3}, false).has_value());
    EXPECT_FALSE(typeEnabled);
    frame->Destroy();
    Settle();
}

TEST(PictureDialogs, OpenDialogStartsInTheDefaultFolderUntilOneWasSaved)
{
    TempSettings settings;
    TempDir start, other;
    {
        ArtFileDialog dlg(nullptr, start.path(), Id3v2Tag);
        EXPECT_EQ(wxS("Choose picture files"), dlg.GetMessage());
        EXPECT_EQ(start.path(), dlg.GetDirectory());
        EXPECT_EQ(wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE, dlg.GetWindowStyleFlag() & (wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE));
        // Changing the folder and calling saveDirectory stores it. Reopening the settings then
        // shows that the next dialog reads the stored folder instead of `start`.
        dlg.SetDirectory(other.path());
        dlg.saveDirectory();
    }
    settings.reopen();
    ArtFileDialog again(nullptr, start.path(), Id3v2Tag);
    EXPECT_EQ(other.path(), again.GetDirectory());
}

TEST(PictureDialogs, OpenDialogShowsThePictureSettingsOfTheTagMode)
{
    TempSettings settings;
    TempDir start;
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Main"));
    frame->Show();
    DialogPrompter prompter(frame);
    // The Id3v1 mode selects link and disables the type choice. The Id3v2 mode selects embed and
    // enables it.
    for (TagMode mode : {Id3v1Tag, Id3v2Tag})
    {
        int link = -1;
        bool typeEnabled = false;
        wxWindow* parent = nullptr;
        DialogDriver driver([&](wxDialog& dlg) {
            parent = dlg.GetParent();
            auto* open = dynamic_cast<ArtFileDialog*>(&dlg);
            ASSERT_TRUE(open && open->params());
            link = open->params()->embedOrLinkCtrl()->GetSelection();
            typeEnabled = open->params()->typeCtrl()->IsEnabled();
            dlg.EndModal(wxID_CANCEL);
        });
        EXPECT_FALSE(prompter.choosePictureFiles(start.path(), mode).has_value());
        EXPECT_EQ(mode == Id3v1Tag ? 1 : 0, link);
        EXPECT_EQ(mode != Id3v1Tag, typeEnabled);
        EXPECT_EQ(frame, parent);
    }
    // A cancelled dialog stores no folder.
    wxString stored;
    // Two cancelled dialogs must leave no stored folder under this key.
    EXPECT_FALSE(ConfigEx::Get().readString(wxS("/ArtDialog/fst/"), stored));
    frame->Destroy();
    Settle();
}

TEST(PictureDialogs, SaveDialogStartsWithTheFileNameAndAsksBeforeReplacing)
{
    TempDir dir;
    ArtFileSaveDialog dlg(nullptr, dir.path(), wxS("Song"));
    EXPECT_EQ(wxS("Save pictures to files"), dlg.GetMessage());
    EXPECT_EQ(dir.path(), dlg.GetDirectory());
    EXPECT_EQ(wxS("Song"), dlg.GetFilename());
    EXPECT_TRUE(dlg.HasFlag(wxFD_SAVE));
    EXPECT_TRUE(dlg.HasFlag(wxFD_OVERWRITE_PROMPT));
    // The save dialog uses the same wildcard as the open dialog.
    EXPECT_EQ(PictureWildcard(), dlg.GetWildcard());
}

// The name offered keeps its extension, whichever filter it falls under (one without
// an extension would get the first filter's), and Enter saves under it.
TEST(PictureDialogs, SaveDialogKeepsTheOfferedExtension)
{
    TempDir dir;
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Main"));
    frame->Show();
    DialogPrompter prompter(frame);
    for (const wxChar* name : {wxS("Song.png"), wxS("Song.jpeg"), wxS("Song.tiff")})
    {
        // The trace labels each failure with the name being tried, since the three runs share the
        // same checks.
        SCOPED_TRACE(wxString(name).utf8_string());
        wxString shown;
        DialogDriver driver([&](wxDialog& dlg) {
            shown = dynamic_cast<wxFileDialog&>(dlg).GetFilename();
            SaveScreenshot(CaptureScreen(wxDisplay().GetGeometry()), wxS("save-picture-dialog"));
            // Return goes to the native chooser through the simulator, since that dialog is not a
            // wx window the test can click into.
            wxUIActionSimulator().Char(WXK_RETURN);
        });
        const auto chosen = prompter.choosePictureSaveFile(dir.path(), name);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(dir.file(name), chosen->path);
        EXPECT_FALSE(chosen->replaceAgreed);
        EXPECT_EQ(name, shown);
    }
    frame->Destroy();
    Settle();
}
