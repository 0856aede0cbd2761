#include "MainFrameFixture.h"

#include <string>
#include <vector>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/menu.h>

#include "CommandIds.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "panels/processor/FileProcessorCtrl.h"
#include "panels/processor/RenameCtrl.h"
#include "panels/processor/RenameResultExampleCtrl.h"
#include "shell/CtrlSingleton.h"
#include "shell/MainMenu.h"

namespace
{
// Every file of a folder as mutagen reads its ID3v2 tag alone (each frame with its
// text encoding), a line each: "name: frames" or "name: no ID3v2 tag".
const char* const kId3v2OfEachFile = R"(
import os, sys
from mutagen.id3 import ID3, ID3NoHeaderError
folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    try:
        tags = ID3(os.path.join(folder, name), load_v1=False)
        frames = ' '.join(sorted('%s(%d)=%s' % (f.FrameID, int(getattr(f, 'encoding', -1)), f) for f in tags.values()))
    except ID3NoHeaderError:
        frames = 'no ID3v2 tag'
    print(name + ': ' + frames)
)";

// The frames of one file in such a listing.
std::string FramesOf(const std::string& listing, const std::string& name)
{
    const size_t at = listing.find(name + ": ");
    if (at == std::string::npos)
        return "<not listed>";
    const size_t from = at + name.size() + 2;
    return listing.substr(from, listing.find('\n', from) - from);
}

// The main window over a copy of two samples: "06 - Café Pequeño.mp3", tagged by
// mutagen, and "07 - Privet.mp3", which holds only an ID3v1 tag in windows-1251.
class DiskEndToEnd : public MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        for (const char* name : {"06 - Café Pequeño.mp3", "07 - Privet.mp3"})
        {
            const std::string bytes = ReadAll(wxString::FromUTF8(LV_SOURCE_DIR "/samples/") + wxString::FromUTF8(name));
            ASSERT_FALSE(bytes.empty());
            m_bytes.push_back(bytes);
            ASSERT_TRUE(WriteAll(m_music.file(wxString::FromUTF8(name)), bytes));
        }
    }

    MorvelFrame* open()
    {
        MorvelFrame* frame = buildFrame();
        typeFolder(frame, m_music.path());
        m_grid = FilesTableCtrl::Instance().grid();
        EXPECT_TRUE(SettleUntil([&] { return m_grid->GetNumberRows() == 2; }));
        return frame;
    }

    RenameCtrl& page() { return *CtrlSingleton<FileProcessorCtrl>::Instance()->renameCtrl(); }
    wxString name(int row) { return m_grid->GetCellValue(row, ColumnTitled(m_grid, wxS("Filename"))); }
    std::string id3v2OfEachFile()
    {
        std::string out;
        EXPECT_EQ(0, RunPython(kId3v2OfEachFile, {m_music.path().utf8_string()}, out));
        return out;
    }

    // Types the pattern into the rename page's box and presses Apply with no row
    // selected (every row), as a user does; waits for the first row's new name.
    void applyPattern(const char* pattern, const wxString& firstName)
    {
        wxComboBox* box = page().patternBox();
        pointInto(box);
        box->SetFocus();
        box->SelectAll();
        wxUIActionSimulator().Text(pattern);
        ASSERT_TRUE(SettleUntil([&] { return box->GetValue() == wxString::FromUTF8(pattern); }));
        m_grid->ClearSelection();
        pointInto(page().applyButton());
        ClickCentre(page().applyButton());
        ASSERT_TRUE(SettleUntil([&] { return name(0) == firstName; })) << name(0).utf8_string();
    }

    TempDir m_music;
    std::vector<std::string> m_bytes;   // the two files as they were
    FTGrid* m_grid = nullptr;
};
} // namespace

// Renamed with "%A - %T" in the General and then in the ID3v1 mode, with the view
// encoding Cyrillic, and saved: each file gets its new name and keeps its bytes.
// The ID3v1-only file gains no ID3v2 tag (no audio length, no frame of 8-bit text),
// and mutagen's file keeps its frames in their encodings.
TEST_F(DiskEndToEnd, RenamedFilesKeepTheirBytesInGeneralAndId3v1Mode)
{
    MorvelFrame* frame = open();
    const std::string before = id3v2OfEachFile();
    ASSERT_EQ("no ID3v2 tag", FramesOf(before, "07 - Privet.mp3"));
    const std::string cafeFrames = FramesOf(before, "06 - Café Pequeño.mp3");
    ASSERT_NE(std::string::npos, cafeFrames.find("TIT2(")) << before;
    const int cyrillic = frame->mainMenu().viewEncodingMenu()->FindItem(wxS("Cyrillic (Windows-1251)"));
    ASSERT_NE(wxNOT_FOUND, cyrillic);
    Choose(frame, cyrillic);
    Choose(frame, ID_Menu_RenameWindow);
    m_grid->SetGridCursor(1, 0);
    ASSERT_TRUE(SettleUntil([&] { return page().applyButton()->IsEnabled(); }));

    const struct
    {
        int modeCommand;
        const char* pattern;
        const char* names[2];
    } rounds[] = {
        {ID_Menu_TagModeCommon, "%A - %T", {"Marta_Quílez_-_Café_Pequeño.mp3", "Белые_ночи_-_Привет.mp3"}},
        // The Latin-1 bytes of mutagen's ID3v1 tag read in windows-1251.
        {ID_Menu_TagModeId3v1, "%T - %A", {"Cafй_Pequeсo_-_Marta_Quнlez.mp3", "Привет_-_Белые_ночи.mp3"}},
    };
    for (const auto& round : rounds)
    {
        SCOPED_TRACE(round.pattern);
        Choose(frame, round.modeCommand);
        applyPattern(round.pattern, wxString::FromUTF8(round.names[0]));
        EXPECT_EQ(wxString::FromUTF8(round.names[1]), name(1));
        ASSERT_TRUE(SettleUntil([&] { return frame->GetTitle() == wxS("Lumivox *"); }));
        SaveScreenshot(frame, wxString::Format(wxS("disk-rename-%d"), round.modeCommand));
        Choose(frame, ID_Menu_SaveAll);
        ASSERT_TRUE(SettleUntil([&] { return frame->GetTitle() == wxS("Lumivox"); }));
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(m_bytes[size_t(i)] == ReadAll(m_music.file(wxString::FromUTF8(round.names[i])))) << i;
        const std::string after = id3v2OfEachFile();
        EXPECT_EQ("no ID3v2 tag", FramesOf(after, round.names[1]));
        EXPECT_EQ(cafeFrames, FramesOf(after, round.names[0]));
    }
}
