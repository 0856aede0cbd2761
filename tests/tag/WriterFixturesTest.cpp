#include <gtest/gtest.h>

#include "TestSupport.h"
#include "tag/MP3File.h"

#include <wx/dir.h>

// Tags as common writers make them (tests/fixtures/writers): after the title, or
// the artist, was changed in the common mode and saved, mutagen reads every other
// frame of the original with the same value (compressed, encrypted and grouped
// frames included), the new text, and the same audio; no frame or sub-frame of the
// saved tag names an encoding version 2.3 does not know.
TEST(WriterFixtures, SavingAFieldKeepsEverythingElse)
{
    wxArrayString names;
    wxDir::GetAllFiles(FixturePath(wxS("writers")), &names, wxS("*.mp3"), wxDIR_FILES);
    names.Sort();
    ASSERT_GE(names.size(), 16u);
    const std::string compare = ReadAll(FixturePath(wxS("writers/compare.py")));
    const struct
    {
        MP3FieldCode field;
        const char* frame;
    } edits[] = {{MP3FieldCode::Title, "TIT2"}, {MP3FieldCode::Artist, "TPE1"}};
    for (const auto& edit : edits)
    {
        for (const wxString& original : names)
        {
            SCOPED_TRACE(std::string(original.utf8_str()) + " " + edit.frame);
            TempDir dir;
            const wxString path = dir.file(wxS("saved.mp3"));
            ASSERT_TRUE(WriteAll(path, ReadAll(original)));
            MP3File f(CommonTag);
            ASSERT_TRUE(f.load(path));
            EXPECT_EQ(wxS("Old title"), f.getField(MP3FieldCode::Title));
            f.setField(edit.field, wxString::FromUTF8("New text é"));
            ASSERT_TRUE(f.save()) << f.lastFailure().text();
            std::string out;
            EXPECT_EQ(0, RunPython(compare, {std::string(original.utf8_str()), std::string(path.utf8_str()),
                                             "New text \xC3\xA9", edit.frame},
                                   out));
            EXPECT_EQ("OK\n", out);
        }
    }
}

// A frame header of garbage id and size between readable frames: the frames after
// it are read (from the next plausible header on) and a save keeps them.
TEST(WriterFixtures, FramesAfterAGarbageHeaderSurviveASave)
{
    TempDir dir;
    const wxString path = dir.file(wxS("g.mp3"));
    ASSERT_TRUE(WriteAll(path, ReadAll(FixturePath(wxS("damaged/id3_garbage_frame.mp3")))));
    MP3File f(CommonTag);
    ASSERT_TRUE(f.load(path));
    EXPECT_EQ(wxS("After garbage"), f.getField(MP3FieldCode::Artist));
    EXPECT_EQ(wxS("Album"), f.getField(MP3FieldCode::Album));
    f.setField(MP3FieldCode::Title, wxS("New"));
    ASSERT_TRUE(f.save()) << f.lastFailure().text();
    std::string out;
    EXPECT_EQ(0, RunPython("import sys\n"
                           "from mutagen.id3 import ID3\n"
                           "t = ID3(sys.argv[1])\n"
                           "print(t['TIT2'].text, t['TPE1'].text, t['TALB'].text)\n",
                           {std::string(path.utf8_str())}, out));
    EXPECT_EQ("['New'] ['After garbage'] ['Album']\n", out);
}

// A user text and a URL the user changed keep their group and status flags, but a
// read-only one changed is read-only no more; a picture and lyrics left as they
// are keep theirs, in either version.
TEST(WriterFixtures, EditedItemsKeepTheirGroups)
{
    for (const char* name : {"writers/v24_grouped_items.mp3", "writers/v23_grouped_items.mp3"})
    {
        SCOPED_TRACE(name);
        TempDir dir;
        const wxString path = dir.file(wxS("saved.mp3"));
        ASSERT_TRUE(WriteAll(path, ReadAll(FixturePath(wxString::FromUTF8(name)))));
        MP3File f(CommonTag);
        ASSERT_TRUE(f.load(path));
        Id3v2TagView& view = f.id3v2().view();
        ASSERT_EQ(wxS("happy"), view.txxx()[wxS("mood")]);
        view.txxx()[wxS("mood")] = wxS("sad");
        view.txxx()[wxS("signed")] = wxS("changed");
        view.wxxx()[wxS("shop")] = wxS("http://example.com/other");
        f.setField(MP3FieldCode::Title, wxS("New"));
        ASSERT_TRUE(f.save()) << f.lastFailure().text();
        // Each frame: id, status and format flags, group byte, and the description.
        std::string out;
        EXPECT_EQ(0, RunPython("import struct, sys\n"
                               "d = open(sys.argv[1], 'rb').read()\n"
                               "assert d[3] == 3\n"
                               "end = 10 + (d[6] << 21 | d[7] << 14 | d[8] << 7 | d[9])\n"
                               "pos = 10\n"
                               "while pos + 10 <= end and d[pos] != 0:\n"
                               "    size = struct.unpack('>I', d[pos + 4:pos + 8])[0]\n"
                               "    body = d[pos + 10:pos + 10 + size]\n"
                               "    group = body[0] if d[pos + 9] & 0x20 else None\n"
                               "    if group is not None: body = body[1:]\n"
                               "    desc = ''\n"
                               "    if d[pos:pos + 4] in (b'TXXX', b'WXXX'):\n"
                               "        desc = body[1:].decode('utf-16' if body[0] else 'latin-1').split('\\0')[0]\n"
                               "    print(d[pos:pos + 4].decode(), hex(d[pos + 8]), hex(d[pos + 9]), group, desc)\n"
                               "    pos += 10 + size\n",
                               {std::string(path.utf8_str())}, out));
        EXPECT_EQ("TIT2 0x0 0x0 None \n"
                  "GRID 0x0 0x0 None \n"
                  "TPE1 0x0 0x0 None \n"
                  "TLEN 0x0 0x0 None \n"
                  "APIC 0x0 0x20 9 \n"
                  "USLT 0x80 0x20 9 \n"
                  "TXXX 0x0 0x20 9 mood\n"
                  "TXXX 0x0 0x0 None signed\n"
                  "WXXX 0x40 0x20 9 shop\n"
                  "UFID 0x0 0x20 9 \n",
                  out);
        MP3File g(CommonTag);
        ASSERT_TRUE(g.load(path));
        EXPECT_EQ(wxS("sad"), g.id3v2().view().txxx()[wxS("mood")]);
        EXPECT_EQ(wxS("http://example.com/other"), g.id3v2().view().wxxx()[wxS("shop")]);
    }
}
