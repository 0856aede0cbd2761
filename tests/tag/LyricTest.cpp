/*
 * Tests Lyric, a handle on a shared record that holds a language, a description and a text. Copies
 * share one record and clones get their own. Load reads a text file of at most 64 KB, picks UTF-8,
 * UTF-16 or an 8-bit code page from its byte-order mark and content, ends every line with CR LF,
 * and changes the held record in place. Save writes the text as UTF-8 with CR LF line ends. A
 * failed save leaves the old file and no other file behind.
 */
#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>

#include "LogCapture.h"
#include "TestSupport.h"
#include "fio/FileIO.h"
#include "tag/Lyric.h"

TEST(Lyric, CopiesShareDataAndClonesDoNot)
{
    Lyric a;
    EXPECT_TRUE(a.isOk());
    EXPECT_EQ(wxS("eng"), a.language());
    // memSize is 120 plus 4 bytes per character of language, description and text. A new lyric
    // holds only "eng": 120 + 4 * 3 = 132.
    EXPECT_EQ(132, a.memSize());

    // A copy holds the same record, so text set through b is seen through a, and isSame reports
    // the shared record.
    Lyric b(a);
    b.setText(wxS("la la"));
    EXPECT_EQ(wxS("la la"), a.text());
    EXPECT_TRUE(a.isSame(b));

    // A clone starts with the same values in a record of its own, so changing c leaves a's text as
    // it was.
    Lyric c = a.clone();
    EXPECT_FALSE(c.isSame(a));
    EXPECT_EQ(wxS("la la"), c.text());
    c.setText(wxS("other"));
    EXPECT_EQ(wxS("la la"), a.text());
    // With "eng" (3 characters) and "la la" (5), memSize is 120 + 32 = 152.
    EXPECT_EQ(120 + 4 * (3 + 5), a.memSize());

    // reset only drops a's hold on the record. a stops being ok and falls to 12 bytes, while b
    // still holds the record.
    a.reset();
    EXPECT_FALSE(a.isOk());
    EXPECT_EQ(12, a.memSize());
    EXPECT_TRUE(b.isOk());   // the other copy keeps the record

    // Cloning a lyric that holds no record still yields an ok record with the defaults: "eng", an
    // empty description and an empty text.
    const Lyric fromEmpty = a.clone();
    ASSERT_TRUE(fromEmpty.isOk());
    EXPECT_EQ(wxS("eng"), fromEmpty.language());
    EXPECT_EQ(wxString(), fromEmpty.description());
    EXPECT_EQ(wxString(), fromEmpty.text());

    // renew gives a a fresh default record again, back to 132 bytes.
    a.renew();
    EXPECT_TRUE(a.isOk());
    EXPECT_EQ(132, a.memSize());
}

TEST(LyricLoad, DecodesByByteOrderMarkAndEndsEveryLineWithCrLf)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        wxString text;
    };
    const wxString expectUnicode = wxString(L"\u00e9t\u00e9\r\n\u041f\u0440\u0438\r\n");
    // Each of LF, CR and CR LF becomes CR LF, and a missing final line end is added, so "a\nb\nc"
    // gives three CR LF lines. "\n\n" in the mixed case keeps its empty line. An empty file loads
    // as an ok lyric with empty text. Bytes that are neither marked nor valid UTF-8 are read one
    // character per byte, as the last expected text shows.
    const Case cases[] = {
        {"lf lines, no final end", "a\nb\nc", wxS("a\r\nb\r\nc\r\n")},
        {"empty file", "", wxString()},
        {"mixed line ends", "a\r\nb\rc\n\nd\r\n", wxS("a\r\nb\r\nc\r\n\r\nd\r\n")},
        {"single line end", "\n", wxS("\r\n")},
        {"utf-8 with mark", "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\n\xD0\x9F\xD1\x80\xD0\xB8", expectUnicode},
        {"utf-8 without mark", "\xC3\xA9t\xC3\xA9\n\xD0\x9F\xD1\x80\xD0\xB8\n", expectUnicode},
        {"utf-16le", std::string("\xFF\xFE\xE9\x00t\x00\xE9\x00\n\x00\x1F\x04\x40\x04\x38\x04", 16), expectUnicode},
        {"utf-16be", std::string("\xFE\xFF\x00\xE9\x00t\x00\xE9\x00\r\x00\n\x04\x1F\x04\x40\x04\x38", 18),
         expectUnicode},
        {"8-bit fallback", "caf\xE9\n", wxString(L"caf\u00e9\r\n")},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        const wxString path = dir.file(wxS("lyrics.txt"));
        ASSERT_TRUE(WriteAll(path, c.bytes));
        Lyric lyric;
        lyric.setLanguage(wxS("deu"));
        lyric.setDescription(wxS("kept"));
        // shared takes hold of the record before Load, so isSame afterwards proves Load filled
        // that same record rather than swapping in a new one.
        const Lyric shared(lyric);
        lyric.Load(path);
        ASSERT_TRUE(lyric.isOk()) << c.name;
        EXPECT_EQ(c.text, lyric.text()) << c.name;
        // The record is changed in place: language and description stay.
        EXPECT_TRUE(shared.isSame(lyric)) << c.name;
        EXPECT_EQ(wxS("deu"), lyric.language()) << c.name;
        EXPECT_EQ(wxS("kept"), lyric.description()) << c.name;
    }
}

TEST(LyricLoad, SizeLimitAndUnreadableFiles)
{
    TempDir dir;
    const wxString atLimit = dir.file(wxS("limit.txt"));
    const wxString over = dir.file(wxS("over.txt"));
    // 65536 bytes is exactly the 64 KB limit and loads; 65537 is one byte over and is refused.
    ASSERT_TRUE(WriteAll(atLimit, std::string(65536, 'a')));
    ASSERT_TRUE(WriteAll(over, std::string(65537, 'a')));

    LogCapture log;
    Lyric ok;
    ok.Load(atLimit);
    ASSERT_TRUE(ok.isOk());
    // The single line of 65536 'a's has no line end, so CR LF is added and the text is 65538
    // characters long.
    EXPECT_EQ(65536u + 2, ok.text().length());
    EXPECT_TRUE(log.messages().empty());

    Lyric big;
    big.Load(over);
    EXPECT_FALSE(big.isOk());
    // The refusal logs one message that quotes the path.
    EXPECT_TRUE(log.contains(wxS("'") + over + wxS("' : The size of the file is more then 64 KB. It can not be loaded.")));

    log.clear();
    Lyric missing;
    missing.Load(dir.file(wxS("none.txt")));
    EXPECT_FALSE(missing.isOk());
    EXPECT_TRUE(log.contains(wxS("none.txt' : Can not read the file.")));

    // A folder or a FIFO is no lyrics file.
    log.clear();
    Lyric folder;
    // A folder and a FIFO both leave the lyric not ok.
    folder.Load(dir.path());
    EXPECT_FALSE(folder.isOk());
    EXPECT_TRUE(log.contains(wxS("Can not read the file.")));
    const wxString fifo = dir.file(wxS("fifo"));
    ASSERT_EQ(0, ::mkfifo(fio::PathBytes(fifo).c_str(), 0600));
    Lyric pipe;
    pipe.Load(fifo);
    EXPECT_FALSE(pipe.isOk());

    // UTF-16 with an odd byte count does not convert.
    const wxString odd = dir.file(wxS("odd.txt"));
    // A 2-byte mark plus 3 bytes leaves an odd count, which does not convert as UTF-16, so Load
    // leaves the lyric not ok.
    ASSERT_TRUE(WriteAll(odd, std::string("\xFF\xFE\x61\x00\x62", 5)));
    Lyric broken;
    broken.Load(odd);
    EXPECT_FALSE(broken.isOk());
}

TEST(LyricSave, WritesUtf8LinesWithCrLf)
{
    TempDir dir;
    const wxString path = dir.file(wxS("out.txt"));
    struct Case
    {
        wxString text;
        std::string bytes;
    };
    // A lone CR or LF becomes CR LF, a missing final end is added, and a text already ending in CR
    // LF gets no second one. An empty text writes zero bytes. Non-ASCII text is written as UTF-8
    // with no byte-order mark in front.
    const Case cases[] = {
        {wxS("a\rb\n\r\nc"), "a\r\nb\r\n\r\nc\r\n"},
        {wxString(), ""},
        {wxS("one\r\n"), "one\r\n"},
        {wxString(L"\u00e9\u041f"), "\xC3\xA9\xD0\x9F\r\n"},
    };
    for (const Case& c : cases)
    {
        Lyric lyric;
        lyric.setText(c.text);
        ASSERT_TRUE(lyric.Save(path));
        EXPECT_EQ(c.bytes, ReadAll(path));
    }

    // What is loaded comes back with CR LF line ends in UTF-8.
    ASSERT_TRUE(WriteAll(path, "\xFF\xFE" + std::string("x\0\n\0y\0", 6)));
    Lyric loaded;
    loaded.Load(path);
    ASSERT_TRUE(loaded.Save(path));
    EXPECT_EQ("x\r\ny\r\n", ReadAll(path));
}

TEST(LyricSave, FailureIsReportedAndKeepsTheOldFile)
{
    TempDir dir;
    Lyric lyric;
    lyric.setText(wxS("new text"));
    EXPECT_FALSE(lyric.Save(dir.file(wxS("no/such/folder.txt"))));

    const wxString path = dir.file(wxS("old.txt"));
    ASSERT_TRUE(WriteAll(path, "old lyrics\r\n"));
    // Each pass injects a fault at the n-th file step. Faults are reset at once so the checks and
    // later saves run normally. Each failed save must keep old.txt's bytes.
    for (long n = 1; n <= 3; ++n)
    {
        fio::Faults::failAt(n);
        const bool saved = lyric.Save(path);
        fio::Faults::reset();
        EXPECT_FALSE(saved) << n;
        EXPECT_EQ("old lyrics\r\n", ReadAll(path)) << n;
    }
    wxArrayString left;
    // Hidden files are listed too, so a temporary file left by any of the failed saves would push
    // the count above one.
    wxDir::GetAllFiles(dir.path(), &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(1u, left.size());   // no new file left behind

    // With no faults armed, the same Save succeeds and adds the final CR LF.
    ASSERT_TRUE(lyric.Save(path));
    EXPECT_EQ("new text\r\n", ReadAll(path));
}
