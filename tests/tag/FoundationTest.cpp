/*
 * Covers the small building blocks: Latin-1 conversion, locale-free integer parsing and
 * formatting, the memory-size rule for strings, field code names and ranges, path folder and name
 * predicates, and the fio file layer. The file-layer tests check atomic replacement, renaming
 * without replacing, paths that hold a NUL, and size-bounded reads of regular files. The
 * atomic-write test first counts the steps one clean write passes through fio::Faults. It then
 * makes each step fail in turn and checks what is left on disk.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "MemorySize.h"
#include "TestSupport.h"
#include "fio/FileIO.h"
#include "tag/MP3FieldCode.h"
#include "fio/PathText.h"
#include "tag/Text8bit.h"

#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dir.h>

TEST(Latin1, EveryByteRoundTrips)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // Each byte 0–255 maps to the code point of the same value; 0xE9 is checked as one sample.
    const wxString s = Latin1ToString(all);
    ASSERT_EQ(256u, s.length());
    EXPECT_EQ(0xE9u, static_cast<unsigned>(s[0xE9].GetValue()));
    std::string back;
    ASSERT_TRUE(StringToLatin1(s, back));
    EXPECT_EQ(all, back);
    // A character above U+00FF makes the conversion fail and leaves the output empty, not partly
    // filled.
    EXPECT_FALSE(StringToLatin1(wxString(L"\u041f"), back));
    EXPECT_TRUE(back.empty());
}

TEST(Numbers, ParseIsLocaleFreeAndWhole)
{
    long long v = 0;
    EXPECT_TRUE(ParseInt64(wxS("-42"), v));
    EXPECT_EQ(-42, v);
    EXPECT_FALSE(ParseInt64(wxS("4 2"), v));
    EXPECT_FALSE(ParseInt64(wxS(""), v));
    // Twenty digits exceed the 64-bit range, so the value is rejected, not clamped.
    EXPECT_FALSE(ParseInt64(wxS("99999999999999999999"), v));
    EXPECT_EQ(wxS("-7"), FormatInt(-7));
    EXPECT_EQ(wxS("0"), FormatInt(0));
    EXPECT_EQ(wxS("1234567"), FormatInt(1234567));
    // INT64_MIN cannot be negated in 64 bits, so this case checks that formatting never relies on
    // negating it.
    EXPECT_EQ(wxS("-9223372036854775808"), FormatInt(INT64_MIN));
    EXPECT_EQ(wxS("9223372036854775807"), FormatInt(INT64_MAX));
}

TEST(MemorySizeRule, TextsCountThirtySixPlusEightPerCharacter)
{
    // Each text costs 36 plus 8 per character: "abc" gives 36 + 24. An array sums its elements:
    // "ab" gives 36 + 16 and the empty string 36.
    EXPECT_EQ(36, TextMemSize(wxString()));
    EXPECT_EQ(36 + 24, TextMemSize(wxS("abc")));
    wxArrayString a;
    a.Add(wxS("ab"));
    a.Add(wxString());
    EXPECT_EQ(36 + 16 + 36, ArrayStringMemSize(a));
}

TEST(FieldCode, NamesAndRanges)
{
    EXPECT_EQ(wxS("BMP"), MP3FieldCode(MP3FieldCode::Bpm).name());
    EXPECT_EQ(wxS("Filename"), MP3FieldCode(MP3FieldCode::Filename).name());
    EXPECT_EQ(wxS(""), MP3FieldCode(MP3FieldCode::UserUrl).name());
    // Across Filename..Marker, file codes run up to 6, ID3v1 codes 7..16 and extended ID3v2 codes
    // 42..46. Every tag code is also an ID3v2 code.
    for (MP3FieldCode c : MP3FieldCodes(MP3FieldCode::Filename, MP3FieldCode::Marker))
    {
        const MP3FieldCode code(c);
        EXPECT_EQ(code.isTagCode(), code.isId3v2Code()) << c;
        EXPECT_EQ(c <= 6, code.isFileCode()) << c;
        EXPECT_EQ(c >= 7 && c <= 16, code.isId3v1Code()) << c;
        EXPECT_EQ(c >= 42 && c <= 46, code.isId3v2ExCode()) << c;
    }
    EXPECT_FALSE(MP3FieldCode(MP3FieldCode::Marker).isTagCode() || MP3FieldCode(MP3FieldCode::Marker).isId3v2ExCode());
}

// The predicates answer as comparing with the parts made would.
TEST(PathParts, FolderAndNameTestsAgreeWithTheParts)
{
    const wxString paths[] = {wxS("/music/a.mp3"), wxS("/a.mp3"), wxS("a.mp3"), wxS("/music/"), wxS("/"),
                              wxString(), wxS("/mu/sic/a.mp3"), wxS("/musi/ca.mp3")};
    const wxString parts[] = {wxS("/music"), wxS("/"), wxString(), wxS("a.mp3"), wxS("/mu/sic"), wxS("/musi"),
                              wxS("music"), wxS("/music/a.mp3"), wxS("ca.mp3"), wxS("/music/")};
    // Every pairing is tried, including the empty path, the root, a trailing slash, and
    // "/musi/ca.mp3", which has the same characters as "/music/a.mp3" with the slash moved.
    for (const wxString& path : paths)
        for (const wxString& part : parts)
        {
            SCOPED_TRACE(path + wxS(" | ") + part);
            EXPECT_EQ(FolderOfPath(path) == part, IsFolderOfPath(part, path));
            EXPECT_EQ(NameOfPath(path) == part, IsNameOfPath(part, path));
        }
}

TEST(FileLayer, ReplaceFileKeepsModeAndNeverLeavesTempBehind)
{
    TempDir dir;
    const wxString target = dir.file(wxS("a.bin"));
    ASSERT_TRUE(WriteAll(target, "old"));
    ::chmod(target.utf8_str(), 0640);
    ASSERT_TRUE(fio::WriteFileAtomic(target, "new!", 4));
    EXPECT_EQ("new!", ReadAll(target));
    struct stat st;
    ASSERT_EQ(0, ::stat(target.utf8_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);

    // A failure at any step before the rename leaves the old content and no stray file;
    // a failed folder sync after the rename is still reported.
    fio::Faults::reset();
    ASSERT_TRUE(fio::WriteFileAtomic(target, "new!", 4));
    // steps is the number of fault points one clean write passes; failAt(n) makes the n-th one
    // fail.
    const long steps = fio::Faults::calls();
    for (long n = 1; n <= steps; ++n)
    {
        fio::Faults::failAt(n);
        // At the last step the rename has already happened, so the same "new!" is written; that
        // keeps the content check true while the failure is still expected. Earlier steps write
        // "xyz", which must never appear.
        EXPECT_FALSE(fio::WriteFileAtomic(target, n == steps ? "new!" : "xyz", 4)) << n;
        fio::Faults::reset();
        EXPECT_EQ("new!", ReadAll(target)) << n;
        wxArrayString files;
        wxDir::GetAllFiles(dir.path(), &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
        // Exactly one file means no temporary file survived the failure.
        EXPECT_EQ(1u, files.size()) << n;
    }
    ASSERT_TRUE(fio::WriteFileAtomic(target, "xyz", 3));
    // Without replace an existing file stays.
    EXPECT_FALSE(fio::WriteFileAtomic(target, "zz", 2, false));
    EXPECT_EQ("xyz", ReadAll(target));
}

TEST(FileLayer, RenameNeverReplacesAnotherFileButChangesCase)
{
    TempDir dir;
    ASSERT_TRUE(WriteAll(dir.file(wxS("a.mp3")), "a"));
    ASSERT_TRUE(WriteAll(dir.file(wxS("A.mp3")), "b"));
    // Here the two names are separate files, so the rename is refused and A.mp3 keeps its content.
    EXPECT_FALSE(fio::RenameNoReplace(dir.file(wxS("a.mp3")), dir.file(wxS("A.mp3"))));
    EXPECT_EQ("b", ReadAll(dir.file(wxS("A.mp3"))));
    EXPECT_TRUE(fio::RenameNoReplace(dir.file(wxS("a.mp3")), dir.file(wxS("c.mp3"))));
    EXPECT_EQ("a", ReadAll(dir.file(wxS("c.mp3"))));
    // A hard link under another name is refused, not reported as done.
    ASSERT_EQ(0, ::link(dir.file(wxS("c.mp3")).utf8_str(), dir.file(wxS("d.mp3")).utf8_str()));
    // d.mp3 is the same file as c.mp3 under another name; the call must report failure, not
    // success.
    EXPECT_FALSE(fio::RenameNoReplace(dir.file(wxS("c.mp3")), dir.file(wxS("d.mp3"))));
}

TEST(FileLayer, PathWithNulIsNoPath)
{
    TempDir dir;
    ASSERT_TRUE(WriteAll(dir.file(wxS("a")), "x"));
    // Cut at the NUL the path would name "a"; it must name nothing.
    const wxString path = dir.file(wxS("a")) + wxString(L"\u0000.mp3", 5);
    fio::File f;
    EXPECT_FALSE(f.open(path, fio::File::Read));
    EXPECT_FALSE(f.openRegular(path));
    EXPECT_TRUE(fio::PathBytes(path).empty());
    EXPECT_EQ(std::string(dir.file(wxS("a")).utf8_str()), fio::PathBytes(dir.file(wxS("a"))));
    // Paths become UTF-8 bytes: é is C3 A9.
    EXPECT_EQ("/tmp/\xc3\xa9", fio::PathBytes(wxString(L"/tmp/\u00e9")));
}

TEST(FileLayer, ReadRegularFileRefusesOversizeAndFifos)
{
    TempDir dir;
    ASSERT_TRUE(WriteAll(dir.file(wxS("f")), "12345"));
    std::string out;
    EXPECT_TRUE(fio::ReadRegularFile(dir.file(wxS("f")), 5, out));
    EXPECT_EQ("12345", out);
    // The limit is inclusive: a 5-byte file passes with 5 and fails with 4.
    EXPECT_FALSE(fio::ReadRegularFile(dir.file(wxS("f")), 4, out));
    ASSERT_EQ(0, ::mkfifo(dir.file(wxS("p")).utf8_str(), 0600));
    // Neither a FIFO nor a directory is a regular file, so both are refused.
    EXPECT_FALSE(fio::ReadRegularFile(dir.file(wxS("p")), 100, out));
    EXPECT_FALSE(fio::ReadRegularFile(dir.path(), 100, out));
}
