/*
 * Tests the rule for naming and writing a cover picture file beside existing files. NumberedName
 * builds the n-th candidate name. WriteUniqueFile walks those candidates so that an existing file
 * with other bytes is never replaced, while a file already holding the same bytes is reused. A
 * fault loop checks that a failing I/O step leaves either the whole picture or nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <wx/dir.h>
#include <wx/filefn.h>

#include "TestSupport.h"
#include "tag/Cover.h"
#include "fio/FileIO.h"

namespace
{
// Lists plain files, hidden ones included so that a leftover temporary file would show. The list
// is sorted so the comparison does not depend on directory order.
std::vector<wxString> FilesIn(const wxString& folder)
{
    std::vector<wxString> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST(CoverFileRule, NumberedNamesKeepTheExtension)
{
    const std::pair<const wxChar*, const wxChar*> cases[] = {
        {wxS("/a/Song.jpg"), wxS("/a/Song (2).jpg")},
        {wxS("/a/Song"), wxS("/a/Song (2)")},
        {wxS("/a.b/Song"), wxS("/a.b/Song (2)")},
        {wxS("/a/x.tar.png"), wxS("/a/x.tar (2).png")},
    };
    for (const auto& [name, second] : cases)
    {
        // The first candidate is the name itself; only later numbers insert " (n)" before the last
        // extension of the file name.
        EXPECT_EQ(name, Cover::NumberedName(name, 1));
        EXPECT_EQ(second, Cover::NumberedName(name, 2));
    }
}

TEST(CoverFileRule, AnExistingDifferentFileIsNeverReplacedAndTheSameBytesAreReused)
{
    TempDir dir;
    const wxString name = dir.file(wxS("Song.jpg"));
    ASSERT_TRUE(WriteAll(name, "other"));
    wxString used;
    ASSERT_TRUE(Cover::WriteUniqueFile(name, "picture", &used));
    EXPECT_EQ(dir.file(wxS("Song (2).jpg")), used);
    ASSERT_TRUE(Cover::WriteUniqueFile(name, "picture", &used));
    EXPECT_EQ(dir.file(wxS("Song (2).jpg")), used);
    ASSERT_TRUE(Cover::WriteUniqueFile(name, "third", &used));
    EXPECT_EQ(dir.file(wxS("Song (3).jpg")), used);
    EXPECT_EQ("other", ReadAll(name));
    EXPECT_EQ("picture", ReadAll(dir.file(wxS("Song (2).jpg"))));
}

// Whichever checked call fails, the picture is complete under its name or absent,
// and the file that was there is untouched.
TEST(CoverFileRule, AFailingStepLeavesNoPartialFile)
{
    TempDir dir;
    const wxString name = dir.file(wxS("Song.jpg"));
    const std::string bytes(5000, 'p');
    // Each pass makes the n-th checked I/O call fail. If the write finishes in fewer than n calls,
    // hit stays false, every later n would fail nothing, and the loop stops.
    for (long n = 1; n < 40; ++n)
    {
        SCOPED_TRACE(n);
        ASSERT_TRUE(WriteAll(name, "other"));
        fio::Faults::failAt(n);
        wxString used;
        const bool ok = Cover::WriteUniqueFile(name, bytes, &used);
        const bool hit = fio::Faults::calls() >= n;
        fio::Faults::reset();
        EXPECT_EQ("other", ReadAll(name));
        const std::vector<wxString> files = FilesIn(dir.path());
        if (ok)
        {
            EXPECT_EQ(bytes, ReadAll(used));
            EXPECT_EQ((std::vector<wxString>{wxS("Song (2).jpg"), wxS("Song.jpg")}), files);
        }
        else
            EXPECT_EQ(std::vector<wxString>{wxS("Song.jpg")}, files);
        // Removing the copy lets the next pass start again from Song.jpg alone.
        if (wxFileExists(dir.file(wxS("Song (2).jpg"))))
            wxRemoveFile(dir.file(wxS("Song (2).jpg")));
        if (!hit)
            break;
    }
}
