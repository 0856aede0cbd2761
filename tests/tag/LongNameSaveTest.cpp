#include <gtest/gtest.h>

#include "TestSupport.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"
#include "fio/SaveJournal.h"

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>
#include <wx/dir.h>

namespace
{
// A name of `bytes` bytes ending in ".mp3", of one-byte or two-byte characters.
wxString NameOfBytes(size_t bytes, bool wide)
{
    const size_t stem = bytes - 4;
    wxString name = wide ? wxString(wxUniChar(0xE9), stem / 2) + wxString(wxS('x'), stem % 2)
                         : wxString(wxS('n'), stem);
    name += wxS(".mp3");
    EXPECT_EQ(bytes, fio::PathBytes(name).size());
    return name;
}
} // namespace

// A file whose name is as long as a name may be saves like any other: a tag that
// grows goes through a new file beside it (unnamed or named), a file with two
// names is rewritten in place from a backup beside it, and nothing is left
// beside the names or in the journal. What the save keeps beside a file has a
// short name of its own.
TEST(LongNames, GrownAndInPlaceSaves)
{
    const std::string original = ReadAll(FixturePath(wxS("v1v2.mp3")));
    struct Case
    {
        size_t bytes;
        bool wide;
    } names[] = {{250, false}, {255, false}, {254, true}};
    for (const Case& c : names)
    {
        for (bool unnamed : {true, false})
        {
            for (bool linked : {false, true})
            {
                SCOPED_TRACE(testing::Message() << c.bytes << (c.wide ? " bytes, two-byte characters" : " bytes")
                                                << (unnamed ? "" : ", no unnamed files")
                                                << (linked ? ", two names" : ", one name"));
                fio::Faults::setUnnamedFiles(unnamed);
                TempDir dir;
                const wxString name = NameOfBytes(c.bytes, c.wide);
                const wxString path = dir.file(name);
                ASSERT_TRUE(WriteAll(path, original));
                std::vector<wxString> expected{name};
                if (linked)
                {
                    const wxString second = NameOfBytes(c.bytes, !c.wide);
                    ASSERT_EQ(0, ::link(fio::PathBytes(path).c_str(), fio::PathBytes(dir.file(second)).c_str()));
                    expected.push_back(second);
                    std::sort(expected.begin(), expected.end());
                }
                MP3File f(CommonTag);
                ASSERT_TRUE(f.load(path));
                f.setField(MP3FieldCode::Comment, wxString(wxS('q'), 3000));
                EXPECT_TRUE(f.save()) << f.lastFailure().text();
                MP3File g(CommonTag);
                ASSERT_TRUE(g.load(dir.file(expected.back())));
                EXPECT_EQ(wxString(wxS('q'), 3000), g.getTagField(MP3FieldCode::Comment, Id3v2Tag));
                EXPECT_EQ(expected, FolderNames(dir.path()));
                EXPECT_TRUE(FolderNames(fio::SaveJournal::Folder()).empty());
                fio::Faults::setUnnamedFiles(true);
            }
        }
    }
}

// A file written whole (a playlist, a picture) under a 255-byte name.
TEST(LongNames, FileWrittenWhole)
{
    TempDir dir;
    const wxString path = dir.file(NameOfBytes(255, false));
    ASSERT_TRUE(fio::WriteFileAtomic(path, "first", 5));
    ASSERT_TRUE(fio::WriteFileAtomic(path, "second", 6));
    EXPECT_EQ("second", ReadAll(path));
    EXPECT_EQ(1u, FolderNames(dir.path()).size());
}
