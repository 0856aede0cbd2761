#include <gtest/gtest.h>

#include "Mp3Maker.h"
#include "TestSupport.h"
#include "core/CoreSession.h"
#include "core/FilesCollection.h"
#include "shell/WaitDialog.h"

#include <wx/frame.h>
#include <wx/gauge.h>

// The main window's order: the core first, then the progress dialog with the frame
// as parent. A fill of the collection made before the dialog shows its stages.
TEST(WaitDialogSession, DialogMadeAfterTheCoreShowsTheFill)
{
    TempDir tmp;
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(WriteAll(tmp.file(wxString::Format(wxS("f%02d.mp3"), i)), mp3maker::TaggedFile(i)));
    CoreSession session;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("Lumivox"));
    frame->Show();
    WaitDialog::Create(frame);
    WaitDialog& dlg = WaitDialog::Instance();

    ASSERT_TRUE(session.collection().fill(tmp.path(), false));
    EXPECT_EQ(60, session.collection().count());
    EXPECT_EQ(wxS("Reading tag data"), dlg.GetTitle());
    EXPECT_EQ(60u, dlg.total());
    EXPECT_EQ(40u, dlg.current());
    EXPECT_EQ(60, dlg.gauge()->GetRange());
    EXPECT_FALSE(dlg.IsShown());
    EXPECT_TRUE(dlg.uiEnabled());

    delete frame;
    EXPECT_FALSE(WaitDialog::Exists());
}
