#pragma once

#include "FilesTableFixture.h"

#include <functional>
#include <string>
#include <wx/dialog.h>
#include <wx/uiaction.h>

#include "Mp3Maker.h"
#include "Screenshot.h"

// The files table in a test frame, as the dialogs that reach the grid see it, over
// generated files whose ID3v1 and ID3v2 titles differ.
class GridDialogFixture : public FilesTableFixture
{
protected:
    // `count` files "f0000.mp3", ...: ID3v2 title "Two <n>", ID3v1 title "One <n>".
    void loadGenerated(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const std::string n = std::to_string(i);
            const std::string bytes = mp3maker::Id3v23({{"TIT2", "Two " + n}, {"TPE1", "Artist"}}, 64) +
                                      mp3maker::MpegFrames(1) + mp3maker::Id3v1("One " + n, "Artist", "");
            ASSERT_TRUE(WriteAll(m_dir.file(wxString::Format(wxS("f%04d.mp3"), i)), bytes));
        }
        load({});
    }

    MP3File& file(int row) const { return *FilesChanger::Instance().file(fnumAt(row)); }
    wxString title(int row, TagMode mode) const { return file(row).getTagField(MP3FieldCode(7), mode); }

    // A left click in the middle of a window, through the input simulator.
    static void click(wxWindow* window) { ClickCentre(window); }

    // Shows the dialog modally and runs `inside` once it is up; the modal result.
    // A dialog still shown after `inside` is ended with wxID_ABORT.
    static int runModal(wxDialog* dialog, const std::function<void()>& inside) { return RunModal(dialog, inside); }
};
