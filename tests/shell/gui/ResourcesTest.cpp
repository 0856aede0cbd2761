/*
 * Checks the embedded image table against a fixed list of 101 PNG names and one GIF. ExpectedSize
 * derives each PNG's size from its name, and AllNames joins the two lists. The tests compare that
 * list with the names the table reports, load every PNG under three case spellings, and confirm
 * that near-miss names fail. They also check the GIF's frames and the animation loader. Finally
 * they draw every image on a light and a dark contact sheet, measure that each one changed its
 * cell, and save the sheet.
 */
#include <gtest/gtest.h>

#include <set>
#include <wx/animate.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "Screenshot.h"
#include "shell/Resources.h"

namespace
{
// Every image the windows ask for, with its edge in pixels.
const char* const kPngNames[] = {
    "art_16.png", "art_add_16.png", "art_add_all_16.png", "art_delete_16.png", "art_delete_all_16.png",
    "art_edit_16.png", "art_embed_16.png", "art_embed_all_16.png", "art_link_16.png", "art_link_all_16.png",
    "art_save_16.png", "art_save_all_16.png", "lvx_16.png", "lvx_32.png", "lvx_48.png", "cdrom_16.png",
    "closeinactive_16.png", "close_16.png", "columns16.png", "computer_16.png", "copy16.png", "copy24.png",
    "copytag16.png", "copytag24.png", "cover_16.png", "cut16.png", "cut24.png", "cuttag16.png", "cuttag24.png",
    "delete16.png", "deleterow_16.png", "deletetag16.png", "deletetagv116.png", "deletetagv216.png",
    "dirtree_16.png", "disk_16.png", "editor_16.png", "exefile_16.png", "filenamebytag_16.png", "find16.png",
    "floppy_16.png", "folderopen_16.png", "folders_24.png", "folder_16.png", "go_16.png", "go_url_16.png",
    "harddrive_16.png", "help_16.png", "lyrics_16.png", "lyrics_add_16.png", "lyrics_delete_16.png",
    "lyrics_delete_all_16.png", "lyrics_save_16.png", "lyrics_save_all_16.png", "movedown_16.png",
    "movedown_24.png", "moveup_16.png", "moveup_24.png", "normalfile_16.png", "open16.png", "paste16.png",
    "paste24.png", "pastetag16.png", "pastetag24.png", "play16.png", "play24.png", "playlist_16.png",
    "playlist_default_16.png", "processor_16.png", "processor_24.png", "ratingblank_16.png", "rating_16.png",
    "redo16.png", "redo24.png", "refresh16.png", "refresh24.png", "refreshfiles_16.png", "refreshtree_16.png",
    "relnum16.png", "removable_16.png", "replace16.png", "rownum16.png", "save16.png", "save24.png",
    "saveall16.png", "saveall24.png", "sync16.png", "sync_mutual_16.png", "sync_v1tov2_16.png",
    "sync_v2tov1_16.png", "tagbyfilename_16.png", "tag_16.png", "text_align_center_16.png",
    "text_align_left_16.png", "undo16.png", "undo24.png", "viewcommontag_16.png", "viewcurrenttag_16.png",
    "viewid3v1tag_16.png", "viewid3v2tag_16.png", "web_16.png",
};
// The only entry that is not a PNG; it loads as raw bytes or as an animation, but not through the
// PNG loader.
const char* const kGifName = "throbber_32.gif";

// The edge a name promises: the number before ".png" ("save24.png", "lvx_48.png").
wxSize ExpectedSize(const wxString& name)
{
    // The two rating images are the exception: 11 by 16, not square, whatever number their names
    // carry.
    if (name == wxS("rating_16.png") || name == wxS("ratingblank_16.png"))
        return wxSize(11, 16);
    // Only the digits just before ".png" are compared, so both "columns16.png" and "lvx_48.png"
    // match. A name that ends in none of these edges gets the default size, which the loading test
    // rejects.
    for (int edge : {16, 24, 32, 48})
        if (name.EndsWith(wxString::Format(wxS("%d.png"), edge)))
            return wxSize(edge, edge);
    return wxSize();
}

std::vector<wxString> AllNames()
{
    std::vector<wxString> names;
    for (const char* n : kPngNames)
        names.push_back(wxString::FromAscii(n));
    names.push_back(wxString::FromAscii(kGifName));
    return names;
}
} // namespace

TEST(Resources, TheEmbeddedTableHoldsExactlyTheNamedImages)
{
    const std::vector<wxString> expected = AllNames();
    // 101 PNG names plus the GIF; a name added to or dropped from the list without updating this
    // count stops the test here.
    ASSERT_EQ(102u, expected.size());
    const std::set<wxString> want(expected.begin(), expected.end());
    const std::vector<wxString> embedded = GetResourceNames();
    const std::set<wxString> have(embedded.begin(), embedded.end());
    // The check runs both ways, so a missing image and an unexpected extra one are each reported
    // by name.
    for (const wxString& n : want)
        EXPECT_TRUE(have.count(n)) << "missing: " << n.utf8_str();
    for (const wxString& n : have)
        EXPECT_TRUE(want.count(n)) << "not in the list: " << n.utf8_str();
}

TEST(Resources, EveryPngLoadsByEitherCaseAtTheSizeItsNameGives)
{
    for (const char* raw : kPngNames)
    {
        const wxString name = wxString::FromAscii(raw);
        SCOPED_TRACE(raw);
        const wxSize size = ExpectedSize(name);
        ASSERT_NE(wxSize(), size);
        // The name as listed, all in upper case, and with only its first letter upper case: the
        // lookup ignores case, and every spelling must give the size the name promises.
        for (const wxString& spelling : {name, name.Upper(), name.Left(1).Upper() + name.Mid(1)})
        {
            const wxBitmap bmp = LoadPngResource(spelling);
            ASSERT_TRUE(bmp.IsOk()) << spelling.utf8_str();
            EXPECT_EQ(size, bmp.GetSize()) << spelling.utf8_str();
        }
    }
}

TEST(Resources, UnknownNamesGiveAnInvalidBitmap)
{
    // Near misses: an unknown name, an empty one, no extension, a trailing space, a path prefix, a
    // non-ASCII letter, and the GIF's name with a PNG extension. None of them finds bytes or a
    // bitmap.
    for (const wxString& name : {wxString(wxS("nothere_16.png")), wxString(), wxString(wxS("save16")),
                                 wxString(wxS("save16.png ")), wxString(wxS("../resources/save16.png")),
                                 wxString(wxS("s\u00e4ve16.png")), wxString(wxS("throbber_32.png"))})
    {
        EXPECT_FALSE(LoadPngResource(name).IsOk()) << name.utf8_str();
        EXPECT_FALSE(GetResourceBytes(name)) << name.utf8_str();
    }
    // The GIF is there, but it is no PNG.
    EXPECT_TRUE(GetResourceBytes(wxS("THROBBER_32.GIF")));
    EXPECT_FALSE(LoadPngResource(wxS("throbber_32.gif")).IsOk());
}

TEST(Resources, TheThrobberIsAnAnimationOf32PixelFrames)
{
    const ResourceBytes bytes = GetResourceBytes(wxS("Throbber_32.gif"));
    ASSERT_TRUE(bytes);
    // GetImageCount reads this stream, so each frame below is loaded from a new stream that starts
    // at the first byte.
    wxMemoryInputStream counting(bytes.data, bytes.size);
    const int frames = wxImage::GetImageCount(counting, wxBITMAP_TYPE_GIF);
    EXPECT_GT(frames, 1);
    for (int i = 0; i < frames; ++i)
    {
        wxMemoryInputStream in(bytes.data, bytes.size);
        wxImage frame;
        ASSERT_TRUE(frame.LoadFile(in, wxBITMAP_TYPE_GIF, i)) << "frame " << i;
        EXPECT_EQ(wxSize(32, 32), frame.GetSize()) << "frame " << i;
    }
    // LoadAnimationResource accepts the name in any case, and it fails both for a PNG name and for
    // a GIF that is not embedded.
    wxAnimation animation;
    ASSERT_TRUE(LoadAnimationResource(wxS("THROBBER_32.GIF"), animation));
    EXPECT_EQ(wxSize(32, 32), animation.GetSize());
    wxAnimation none;
    EXPECT_FALSE(LoadAnimationResource(wxS("save16.png"), none));
    EXPECT_FALSE(LoadAnimationResource(wxS("spinner.gif"), none));
}

// Every image at its real size beside its name, on a light and on a dark background.
TEST(Resources, ContactSheetShowsEveryImageOnLightAndDark)
{
    const std::vector<wxString> names = AllNames();
    // 102 names in 4 columns give (102 + 3) / 4 = 26 rows. The sheet is 2 × 4 × 250 = 2000 by 26 ×
    // 56 = 1456 pixels, with the light half on the left and the dark half on the right.
    const int columns = 4, cellW = 250, cellH = 56;
    const int rows = int((names.size() + columns - 1) / columns);
    const wxColour backgrounds[] = {wxColour(250, 250, 250), wxColour(48, 48, 48)};
    wxBitmap sheet(columns * cellW * 2, rows * cellH, 24);
    wxMemoryDC dc(sheet);
    for (int half = 0; half < 2; ++half)
    {
        dc.SetBrush(wxBrush(backgrounds[half]));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(half * columns * cellW, 0, columns * cellW, rows * cellH);
        dc.SetTextForeground(half ? *wxWHITE : *wxBLACK);
        for (size_t i = 0; i < names.size(); ++i)
        {
            wxBitmap bmp;
            if (names[i].EndsWith(wxS(".gif")))
            {
                // Only the first frame of the GIF is drawn.
                const ResourceBytes bytes = GetResourceBytes(names[i]);
                wxMemoryInputStream in(bytes.data, bytes.size);
                wxImage first;
                if (first.LoadFile(in, wxBITMAP_TYPE_GIF, 0))
                    bmp = wxBitmap(first);
            }
            else
                bmp = LoadPngResource(names[i]);
            ASSERT_TRUE(bmp.IsOk()) << names[i].utf8_str();
            // Worked example: for i = 5 on the dark half, x = 1000 + 1 × 250 + 4 = 1254 and y = 1
            // × 56 + 4 = 60. The name starts 52 pixels to the right, clear of the 48-pixel image
            // area.
            const int x = half * columns * cellW + int(i % columns) * cellW + 4;
            const int y = int(i / columns) * cellH + 4;
            // true draws through the bitmap's mask, so transparent pixels keep the background.
            dc.DrawBitmap(bmp, x, y, true);
            dc.DrawText(names[i], x + 52, y + 2);
        }
    }
    // The bitmap must be deselected from the memory DC before it is converted to an image.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = sheet.ConvertToImage();

    // An image is visible when it changed enough of its cell's background.
    for (int half = 0; half < 2; ++half)
        for (size_t i = 0; i < names.size(); ++i)
        {
            const int x0 = half * columns * cellW + int(i % columns) * cellW + 4;
            const int y0 = int(i / columns) * cellH + 4;
            const wxColour bg = backgrounds[half];
            int changed = 0;
            // Only the 48 by 48 area from the cell origin is scanned, matching the largest image
            // edge, so the name text, which starts at 52 pixels, never counts.
            for (int y = y0; y < y0 + 48; ++y)
                for (int x = x0; x < x0 + 48; ++x)
                {
                    // The difference is summed over red, green and blue; a pixel counts when the
                    // total is more than 60 away from the background.
                    const int d = std::abs(image.GetRed(x, y) - bg.Red()) + std::abs(image.GetGreen(x, y) - bg.Green()) +
                                  std::abs(image.GetBlue(x, y) - bg.Blue());
                    if (d > 60)
                        ++changed;
                }
            // Each cell needs at least 12 changed pixels on each background, so an image drawn
            // almost entirely in one background's colour fails on that half.
            EXPECT_GE(changed, 12) << names[i].utf8_str() << (half ? " on dark" : " on light");
        }
    EXPECT_FALSE(SaveScreenshot(image, wxS("images")).empty());
}
