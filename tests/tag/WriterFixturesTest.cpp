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
            // A title in a compressed version 2.3 frame is kept as it is, and not shown.
            if (!original.Contains(wxS("compressed_title")))
            {
                EXPECT_EQ(wxS("Old title"), f.getField(MP3FieldCode::Title));
            }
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
