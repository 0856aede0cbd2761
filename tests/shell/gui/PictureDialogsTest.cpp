#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "Screenshot.h"
#include "shell/DialogPrompter.h"

namespace
{
// The modal dialog that is showing, once it shows.
wxDialog* ShownDialog()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal())
            return d;
    return nullptr;
}

template <class T>
T* FindChild(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren())
    {
        if (auto* t = dynamic_cast<T*>(child))
            return t;
        if (T* t = FindChild<T>(child))
            return t;
    }
    return nullptr;
}

// Runs `act` on the modal dialog as soon as it shows.
class DialogDriver : public wxTimer
{
public:
    explicit DialogDriver(std::function<void(wxDialog&)> act) : m_act(std::move(act)) { Start(50); }
    void Notify() override
    {
        wxDialog* dlg = ShownDialog();
        if (!dlg || ++m_ticks < 3)
            return;
        Stop();
        m_act(*dlg);
    }

private:
    std::function<void(wxDialog&)> m_act;
    int m_ticks = 0;
};
} // namespace

TEST(PictureDialogs, PropertiesDialogShowsDescriptionAndTypeAndReturnsWhatTheUserTyped)
{
    DialogPrompter prompter;
    bool typeEnabled = true;
    DialogDriver driver([&](wxDialog& dlg) {
        SaveScreenshot(&dlg, wxS("picture-properties"));
        wxTextCtrl* text = FindChild<wxTextCtrl>(&dlg);
        wxChoice* type = FindChild<wxChoice>(&dlg);
        ASSERT_TRUE(text && type);
        EXPECT_EQ(wxS("Front"), text->GetValue());
        EXPECT_EQ(3, type->GetSelection());
        typeEnabled = type->IsEnabled();
        text->SetValue(wxS("Back"));
        dlg.EndModal(wxID_OK);
    });
    const auto edited = prompter.editPictureProperties({wxS("Front"), 3}, true);
    ASSERT_TRUE(edited.has_value());
    EXPECT_EQ(wxS("Back"), edited->description);
    EXPECT_EQ(3, edited->pictureType);
    EXPECT_TRUE(typeEnabled);

    DialogDriver cancel([&](wxDialog& dlg) {
        typeEnabled = FindChild<wxChoice>(&dlg)->IsEnabled();
        dlg.EndModal(wxID_CANCEL);
    });
    EXPECT_FALSE(prompter.editPictureProperties({wxS("Front"), 3}, false).has_value());
    EXPECT_FALSE(typeEnabled);
}
