/*
 * Checks how USLT frames read and write lyrics. Each read case puts a body in a USLT frame
 * followed by a TPE1 frame and walks both as version 2.3. A refused body shows as a walk of one
 * frame that still reaches the TPE1 value. The write test compares packed bytes with fixed hex,
 * then packs, reparses and compares several texts.
 */
#include <gtest/gtest.h>

#include "Id3v2TestUtil.h"

namespace
{
// Downcasts without a check, so it is only given frames made from a USLT id or walked from USLT
// bytes.
TagId3v2FrameUSLT& Uslt(std::unique_ptr<TagId3v2Frame>& f)
{
    return static_cast<TagId3v2FrameUSLT&>(*f);
}
} // namespace

TEST(Id3v2LyricsFrame, ReadCases)
{
    const struct
    {
        const char* name;
        Bytes body;
        bool kept;
        // A wxString, so that the case with zeros in the language can hold embedded NULs made by
        // WithNul.
        wxString language;
        const wchar_t* description;
        const wchar_t* text;
        bool unicode;
    } cases[] = {
        {"UTF-16", Hex("01 'eng' FF FE 'd' 00 00 00 FF FE 'l' 00 0D 00 0A 00 3D D8 00 DE"), true, W(L"eng"), L"d",
         L"l\r\n\U0001F600", true},
        {"8-bit", Hex("00 'deu' 'lyr' 00 'text' E9"), true, W(L"deu"), L"lyr", L"text\xE9", false},
        {"UTF-8, empty description", Hex("03 'eng' 00 C3 BC"), true, W(L"eng"), L"", L"\xFC", true},
        {"empty text", Hex("00 'eng' 'a' 00"), true, W(L"eng"), L"a", L"", false},
        {"language with zeros", Hex("00 'e' 00 00 00 'x'"), true, WithNul(L"e\0", 2), L"", L"x", false},
        {"description without terminator", Hex("01 'eng' FF FE 41 00 42 00"), false, W(L""), L"", L"", true},
        {"8-bit description without terminator", Hex("00 'eng' 'abc'"), false, W(L""), L"", L"", true},
        {"too short", Hex("00 'eng'"), false, W(L""), L"", L"", true},
    };
    for (const auto& c : cases)
    {
        // The TPE1 frame after the USLT shows that the walk resumes at the right place after a
        // refused frame.
        auto frames = WalkFrames(Concat({FrameBytes("USLT", c.body), FrameBytes("TPE1", Hex("00 'next'"))}), Id3v2r3);
        ASSERT_EQ(c.kept ? 2u : 1u, frames.size()) << c.name;
        EXPECT_EQ(wxS("next"), frames.back()->getValue()) << c.name;
        if (!c.kept)
            continue;
        const Lyric& l = Uslt(frames[0]).lyric();
        ASSERT_TRUE(l.isOk());
        EXPECT_EQ(c.language, l.language()) << c.name;
        EXPECT_EQ(W(c.description), l.description()) << c.name;
        EXPECT_EQ(W(c.text), l.text()) << c.name;
        EXPECT_EQ(c.unicode, frames[0]->isUnicode()) << c.name;
    }

    // A refused frame holds no lyric.
    auto f = MakeFrame(wxS("USLT"), Id3v2r3);
    // A new frame reports a valid lyric, so the false after the failed parse shows that refusing a
    // body clears the lyric.
    EXPECT_TRUE(Uslt(f).lyric().isOk());
    // The description has a BOM and A but no 00 00 terminator.
    EXPECT_FALSE(ParseOne(*f, FrameBytes("USLT", Hex("01 'eng' FF FE 41 00"))));
    EXPECT_FALSE(Uslt(f).lyric().isOk());
    EXPECT_EQ(10u, f->getPackedSize());   // nothing to write
}

TEST(Id3v2LyricsFrame, WrittenFramesAndSizes)
{
    auto f = MakeFrame(wxS("ULT"), Id3v2r2);
    EXPECT_EQ(15, f->code());
    f = MakeFrame(wxS("USLT"), Id3v2r3);
    Lyric l;
    l.setText(wxS("Hi"));
    Uslt(f).setLyric(l);
    // Only the text is set, and the language defaults to eng. The size 0x0E is 1 encoding byte + 3
    // language bytes + 4 for the BOM and the empty description's terminator + 6 for the BOM and
    // two UTF-16 characters.
    EXPECT_EQ(ToHex(Hex("'USLT' 00 00 00 0E 00 00 01 'eng' FF FE 00 00 FF FE 48 00 69 00")), ToHex(PackFrame(*f)));

    // The packed frame follows changes made to l after setLyric. A one-letter language is padded
    // with spaces to three bytes, and a four-letter one is cut to its first three, so the size
    // stays 14.
    l.setLanguage(wxS("e"));
    EXPECT_EQ(ToHex(Hex("'USLT' 00 00 00 0E 00 00 01 'e  ' FF FE 00 00 FF FE 48 00 69 00")), ToHex(PackFrame(*f)));
    l.setLanguage(wxS("engl"));
    EXPECT_EQ(ToHex(Hex("'USLT' 00 00 00 0E 00 00 01 'eng' FF FE 00 00 FF FE 48 00 69 00")), ToHex(PackFrame(*f)));

    const wxString texts[] = {W(L""), W(L"line\r\nline"), W(L"\U0001F600\x416\xD800")};
    for (const wxString& t : texts)
    {
        l.setLanguage(wxS("fra"));
        l.setDescription(t + wxS("d"));
        l.setText(t);
        const Bytes written = PackFrame(*f);
        ASSERT_EQ(f->getPackedSize(), written.size());
        auto back = MakeFrame(wxS("USLT"), Id3v2r3);
        ASSERT_TRUE(ParseOne(*back, written));
        wxString expected = t;
        // The lone surrogate cannot be encoded, so it is expected back as U+FFFD.
        expected.Replace(W(L"\xD800"), W(L"\xFFFD"));
        EXPECT_EQ(expected, Uslt(back).lyric().text());
        EXPECT_EQ(expected + wxS("d"), Uslt(back).lyric().description());
        EXPECT_EQ(wxS("fra"), Uslt(back).lyric().language());
    }
}
