#include <gtest/gtest.h>

#include "core/ClipboardRead.h"
#include "core/TextBudget.h"

#include <string>

namespace
{
using End = ClipboardRead::End;

struct Clock
{
    int64_t now = 5000;
    ProgressClock fn()
    {
        return [this] { return now; };
    }
};

// What a read gave after each owner's behaviour: the end, the text or the refusal,
// the bytes kept.
TEST(ClipboardRead, OwnersThatLieDripOrEndAreJudgedByTheBytesAndTheOneDeadline)
{
    Clock clock;
    const std::string part(1000, 'a');
    std::string wide;   // 1,250 characters of two bytes
    for (int i = 0; i < 1250; ++i)
        wide += "\xC3\xA9";
    const struct
    {
        const char* name;
        bool utf8;
        int64_t announced;
        std::vector<std::string> parts;
        int64_t msBetween;
        End end;
        int partsTaken;   // parts accepted before the end
    } cases[] = {
        {"honest", true, 2000, {part, part}, 0, End::Going, 2},
        {"announces more than the limit", true, 4 * 2500 + 1, {part}, 0, End::TooLong, 0},
        {"UTF-8: four bytes a character may fit", true, 4 * 2500, {part}, 0, End::Going, 1},
        {"Latin-1: a byte a character", false, 2501, {}, 0, End::TooLong, 0},
        {"lies: announces 100, sends on", true, 100, {part, part, part}, 0, End::TooLong, 2},
        {"wide characters count once", true, 0, {std::string(1250, 'x'), wide}, 0, End::Going,
         2},
        {"drips past the deadline", true, 0, {part, part}, ClipboardRead::kDeadlineMs / 2 + 1, End::NoAnswer, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClipboardRead read(2500, clock.fn());
        read.setUtf8(c.utf8);
        int taken = 0;
        if (read.announce(c.announced))
            for (const std::string& p : c.parts)
            {
                clock.now += c.msBetween;
                if (!read.take(p.data(), p.size()))
                    break;
                ++taken;
            }
        if (c.end != End::Going)
        {
            EXPECT_TRUE(read.ended());
        }
        EXPECT_EQ(c.end, read.end());
        EXPECT_EQ(c.partsTaken, taken);
        if (c.end != End::Going)
        {
            EXPECT_EQ(0, read.bytesRead()) << "nothing kept of a text not taken";
        }
        // Nothing after the end changes it.
        read.finish();
        EXPECT_EQ(c.end == End::Going ? End::Text : c.end, read.end());
    }
}

// Bytes that are no UTF-8 count as the characters they decode to (a private-use
// character for each byte), however the owner cuts its parts: a read whose limit is the
// decoded length gives that text, one a character shorter is refused, and no more bytes
// are held than 4 a character.
TEST(ClipboardRead, CharactersAreCountedAsTheyAreDecoded)
{
    Clock clock;
    const auto invalid = [](unsigned byte) { return wxUniChar(0x100000 + byte); };
    const struct
    {
        const char* name;
        std::vector<std::string> parts;
        std::vector<wxUniChar> decoded;
    } cases[] = {
        {"continuation bytes alone", {"\x80\xBF", "\x80"}, {invalid(0x80), invalid(0xBF), invalid(0x80)}},
        {"a character cut between parts", {"a\xF0\x9F", "\x98\x80"}, {'a', wxUniChar(0x1F600)}},
        {"a character cut short at the end", {"a\xF0\x9F\x98"}, {'a', invalid(0xF0), invalid(0x9F), invalid(0x98)}},
        {"cut short before another", {"\xE2\x82", "a"}, {invalid(0xE2), invalid(0x82), 'a'}},
        {"overlong", {"\xC0\x80"}, {invalid(0xC0), invalid(0x80)}},
        {"surrogate", {"\xED\xA0\x80"}, {invalid(0xED), invalid(0xA0), invalid(0x80)}},
        {"beyond U+10FFFF", {"\xF4\x90\x80\x80"}, {invalid(0xF4), invalid(0x90), invalid(0x80), invalid(0x80)}},
        {"valid", {"\xC3\xA9\xE2\x82\xAC", "\xF4\x8F\xBF\xBF"}, {wxUniChar(0xE9), wxUniChar(0x20AC),
                                                                  wxUniChar(0x10FFFF)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxString expected;
        for (wxUniChar ch : c.decoded)
            expected += ch;
        for (const int64_t limit : {int64_t(c.decoded.size()), int64_t(c.decoded.size()) - 1})
        {
            ClipboardRead read(limit, clock.fn());
            for (const std::string& p : c.parts)
                read.take(p.data(), p.size());
            read.finish();
            if (limit < int64_t(c.decoded.size()))
            {
                EXPECT_EQ(End::TooLong, read.end());
                continue;
            }
            ASSERT_EQ(End::Text, read.end());
            EXPECT_EQ(expected, read.result().text);
            EXPECT_EQ(int64_t(c.decoded.size()), read.result().length);
        }
    }
    // A character's worth of bytes more than 4 a character is refused as it comes,
    // also while it could still be the start of a character.
    ClipboardRead read(1, clock.fn());
    EXPECT_FALSE(read.take("\xF0\x9F\x98\x80\xF0", 5));
    EXPECT_EQ(End::TooLong, read.end());
}

// The outcome as the paste sees it: a text, a refusal that says "more than" the
// budget, or the fault that the paste tells.
TEST(ClipboardRead, ResultsAndTheirMessages)
{
    Clock clock;
    {
        ClipboardRead read(10, clock.fn());
        const std::string bytes = "\xC3\xA9t\xC3\xA9";
        ASSERT_TRUE(read.take(bytes.data(), bytes.size()));
        read.finish();
        const ClipboardText got = read.result();
        EXPECT_EQ(wxString::FromUTF8("\xC3\xA9t\xC3\xA9"), got.text);
        EXPECT_EQ(3, got.length);
        EXPECT_FALSE(got.tooLong);
        EXPECT_EQ(ClipboardText::Fault::None, got.fault);
    }
    {
        ClipboardRead read(2, clock.fn());
        EXPECT_FALSE(read.take("abc", 3));
        const ClipboardText got = read.result();
        EXPECT_TRUE(got.tooLong);
        EXPECT_TRUE(got.atLeast);
        EXPECT_EQ(2, got.length);
        EXPECT_TRUE(got.text.empty());
    }
    {
        ClipboardRead read(10, clock.fn());
        EXPECT_FALSE(read.beyondQuiet());
        clock.now += ClipboardRead::kQuietMs;
        EXPECT_TRUE(read.beyondQuiet());
        EXPECT_FALSE(read.ended());
        EXPECT_EQ(ClipboardRead::kDeadlineMs - ClipboardRead::kQuietMs, read.msLeft());
        clock.now += ClipboardRead::kDeadlineMs;
        EXPECT_TRUE(read.ended());
        EXPECT_EQ(0, read.msLeft());
        EXPECT_EQ(ClipboardText::Fault::NoAnswer, read.result().fault);
        EXPECT_EQ(wxS("Nothing was pasted: the program that holds the clipboard did not give its text within 10 "
                      "seconds."),
                  ClipboardFaultText(read.result().fault));
    }
    for (const auto& [end, fault] : {std::pair{End::OwnerGone, ClipboardText::Fault::OwnerGone},
                                     std::pair{End::Stopped, ClipboardText::Fault::Stopped},
                                     std::pair{End::NoText, ClipboardText::Fault::None}})
    {
        ClipboardRead read(10, clock.fn());
        ASSERT_TRUE(read.take("ab", 2));
        if (end == End::OwnerGone)
            read.ownerGone();
        else if (end == End::Stopped)
            read.stop();
        else
            read.noText();
        EXPECT_EQ(end, read.end());
        EXPECT_EQ(fault, read.result().fault);
        EXPECT_TRUE(read.result().text.empty());
    }
    EXPECT_EQ(wxS("Nothing was pasted: the program that held the clipboard ended before it gave its whole text."),
              ClipboardFaultText(ClipboardText::Fault::OwnerGone));
}
} // namespace
