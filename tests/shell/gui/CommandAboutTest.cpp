/*
 * Checks that FillAboutDialogInfo sets the program's name, version, description and a 48-pixel
 * icon, and that ToolkitClipboard puts text on the system clipboard. That text is read back
 * through the toolkit's own clipboard unchanged.
 */
#include <gtest/gtest.h>

#include <wx/aboutdlg.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "shell/CommandAbout.h"
#include "shell/ToolkitClipboard.h"

namespace
{
TEST(CommandAbout, FillsTheToolkitsAboutInformation)
{
    wxAboutDialogInfo info;
    FillAboutDialogInfo(info);
    EXPECT_EQ(wxS("Lumivox"), info.GetName());
    EXPECT_EQ(wxS("1.9"), info.GetVersion());
    EXPECT_EQ(wxS("\nThis program is created to edit tags in MP3 files."), info.GetDescription());
    ASSERT_TRUE(info.HasIcon());
    EXPECT_EQ(48, info.GetIcon().GetWidth());
}

TEST(ToolkitClipboard, PutsPlainTextOnTheClipboard)
{
    ToolkitClipboard clipboard;
    // The text mixes a file URL with non-ASCII characters, to check that it is stored and read
    // back as plain Unicode text.
    const wxString text = wxString::FromUTF8("file:///etc/passwd — ü");
    ASSERT_TRUE(clipboard.setText(text));
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject data;
    EXPECT_TRUE(wxTheClipboard->GetData(data));
    wxTheClipboard->Close();
    EXPECT_EQ(text, data.GetText());
}
} // namespace
