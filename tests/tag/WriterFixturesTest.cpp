#include <gtest/gtest.h>

#include "TestSupport.h"
#include "tag/MP3File.h"

#include <wx/dir.h>

// Tags as common writers make them (tests/fixtures/writers): after the title was
// changed in the common mode and saved, mutagen reads every frame of the original
// with the same value, the new title, and the same audio.
TEST(WriterFixtures, SavingTheTitleKeepsEverythingElse)
{
    wxArrayString names;
    wxDir::GetAllFiles(FixturePath(wxS("writers")), &names, wxS("*.mp3"), wxDIR_FILES);
    names.Sort();
    ASSERT_GE(names.size(), 6u);
    const std::string compare = ReadAll(FixturePath(wxS("writers/compare.py")));
    for (const wxString& original : names)
    {
        SCOPED_TRACE(std::string(original.utf8_str()));
        TempDir dir;
        const wxString path = dir.file(wxS("saved.mp3"));
        ASSERT_TRUE(WriteAll(path, ReadAll(original)));
        MP3File f(CommonTag);
        ASSERT_TRUE(f.load(path));
        EXPECT_EQ(wxS("Old title"), f.getField(MP3FieldCode::Title));
        f.setField(MP3FieldCode::Title, wxString::FromUTF8("New title é"));
        ASSERT_TRUE(f.save()) << f.lastFailure().text();
        std::string out;
        EXPECT_EQ(0, RunPython(compare, {std::string(original.utf8_str()), std::string(path.utf8_str()),
                                         "New title \xC3\xA9"},
                               out));
        EXPECT_EQ("OK\n", out);
    }
}
