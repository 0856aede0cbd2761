/*
 * Tests CurrentEncoding, which converts between text and 8-bit tag bytes in a chosen charset and
 * falls back to Latin-1 for an empty or unknown name. Bytes travel as a wxString whose characters
 * are 0 to 255: Latin1ToString makes one and StringToLatin1 reads it back. encode replaces
 * unconvertible characters with ?, while encodeStrict and tryEncode give nothing. The changed
 * signal fires only when set makes a different charset active.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Singleton.h"
#include "tag/CurrentEncoding.h"
#include "tag/Text8bit.h"

namespace
{
wxString Bytes(const std::string& b)
{
    return Latin1ToString(b);
}

// StringToLatin1 fails for any character above 255, and the EXPECT turns that into a test failure.
std::string ToBytes(const wxString& s)
{
    std::string out;
    EXPECT_TRUE(StringToLatin1(s, out));
    return out;
}

const wxString Privet = wxString::FromUTF8("Привет");
const std::string PrivetCp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
} // namespace

TEST(Encoding, Windows1251RoundTrip)
{
    CurrentEncoding enc;
    enc.set(wxS("windows-1251"));
    ASSERT_EQ(enc.name(), wxS("windows-1251"));
    EXPECT_EQ(enc.decode(Bytes(PrivetCp1251)), Privet);
    EXPECT_EQ(ToBytes(enc.encode(Privet)), PrivetCp1251);
    EXPECT_EQ(ToBytes(enc.encodeStrict(Privet)), PrivetCp1251);
}

TEST(Encoding, DefaultIsLatin1WhateverTheLocale)
{
    CurrentEncoding enc;
    EXPECT_EQ(enc.name(), wxString());
    std::string all;
    // Each byte value decodes to the character with the same code, so Latin-1 round-trips all 256
    // values.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const wxString text = enc.decode(Bytes(all));
    ASSERT_EQ(text.length(), 256u);
    for (size_t i = 0; i < 256; ++i)
        EXPECT_EQ(static_cast<wxUint32>(text[i].GetValue()), i);
    EXPECT_EQ(ToBytes(enc.encodeStrict(text)), all);
    EXPECT_EQ(ToBytes(enc.encode(text)), all);
}

// Lenient conversions keep what converts; the strict one gives nothing.
TEST(Encoding, UnconvertibleCharactersDoNotBlankText)
{
    struct Case
    {
        const char* charset;
        const char* textUtf8;
        std::string lenient; // bytes
    };
    const Case cases[] = {
        {"", "Aé€z", "A\xE9?z"},
        {"", "Привет", "??????"},
        {"windows-1251", "При☺вет", "\xCF\xF0\xE8?\xE2\xE5\xF2"},
        {"windows-1251", "Ω", "?"},
        {"ISO-8859-1", "naïve €", "na\xEFve ?"},
    };
    for (const Case& c : cases)
    {
        CurrentEncoding enc;
        enc.set(wxString::FromAscii(c.charset));
        const wxString text = wxString::FromUTF8(c.textUtf8);
        EXPECT_EQ(ToBytes(enc.encode(text)), c.lenient) << c.charset << " " << c.textUtf8;
        // encodeStrict returns an empty string; tryEncode returns false and clears its output,
        // which started as "old".
        EXPECT_EQ(enc.encodeStrict(text), wxString()) << c.charset << " " << c.textUtf8;
        wxString bytes = wxS("old");
        EXPECT_FALSE(enc.tryEncode(text, bytes));
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(Encoding, UndecodableBytesBecomeQuestionMarks)
{
    struct Case
    {
        const char* charset;
        std::string bytes;
        const char* expectedUtf8;
    };
    const Case cases[] = {
        // 0x98 has no character in windows-1251.
        {"windows-1251", "\xCF\x98\xF0", "П?р"},
        // Multi-byte charset: whole sequences are kept, a stray byte is replaced.
        {"UTF-8", "A\xC3\xA9\xFF" "B\xE2\x82\xAC", "Aé?B€"},
        {"UTF-8", "\xC3", "?"},
        {"windows-1251", "", ""},
    };
    for (const Case& c : cases)
    {
        CurrentEncoding enc;
        enc.set(wxString::FromAscii(c.charset));
        ASSERT_EQ(enc.name(), wxString::FromAscii(c.charset));
        EXPECT_EQ(enc.decode(Bytes(c.bytes)), wxString::FromUTF8(c.expectedUtf8)) << c.charset;
    }
}

TEST(Encoding, CharactersAboveByteRangeAreKeptWhenDecoding)
{
    CurrentEncoding enc;
    enc.set(wxS("windows-1251"));
    const wxString mixed = Bytes("\xCF") + wxString::FromUTF8("Ж") + Bytes("\xF0");
    // A character already above 255 is not a byte, so decode passes it through unchanged between
    // the converted ones.
    EXPECT_EQ(enc.decode(mixed), wxString::FromUTF8("ПЖр"));
}

TEST(Encoding, EmbeddedNulBytesSurvive)
{
    CurrentEncoding enc;
    enc.set(wxS("windows-1251"));
    const std::string bytes("\xCF\0\xF0", 3);
    const wxString text = enc.decode(Bytes(bytes));
    // The NUL in the middle stays a character of its own instead of ending the string.
    ASSERT_EQ(text.length(), 3u);
    EXPECT_EQ(ToBytes(enc.encode(text)), bytes);
}

TEST(Encoding, SetSignalCases)
{
    struct Case
    {
        const char* start;
        const char* name;
        const char* expectedName;
        int fired;
    };
    // Each row gives the starting charset, the requested name, the active name afterwards, and how
    // often changed fired. An unknown name leaves the default active and fires only if that
    // replaced another charset.
    const Case cases[] = {
        {"", "", "", 0},                                        // same (default) name
        {"", "windows-1251", "windows-1251", 1},                // new charset
        {"windows-1251", "windows-1251", "windows-1251", 0},    // same name again
        {"", "no-such-charset", "", 0},                         // unknown, default already active
        {"windows-1251", "no-such-charset", "", 1},             // unknown falls back to default
        {"windows-1251", "", "", 1},                            // back to default
        {"windows-1251", "koi8-r", "koi8-r", 1},
    };
    for (const Case& c : cases)
    {
        CurrentEncoding enc;
        enc.set(wxString::FromAscii(c.start));
        int fired = 0;
        // Connected after the first set, so only the second set is counted.
        enc.changed.connect([&] { ++fired; });
        enc.set(wxString::FromAscii(c.name));
        EXPECT_EQ(enc.name(), wxString::FromAscii(c.expectedName)) << c.start << " -> " << c.name;
        EXPECT_EQ(fired, c.fired) << c.start << " -> " << c.name;
    }
}

TEST(Encoding, FallbackConverterIsLatin1)
{
    CurrentEncoding enc;
    enc.set(wxS("windows-1251"));
    enc.set(wxS("no-such-charset"));
    // After the fallback, the byte decodes as Latin-1 rather than as windows-1251.
    EXPECT_EQ(enc.decode(Bytes("\xCF")), wxString::FromUTF8("Ï"));
}

TEST(Encoding, SingletonInstance)
{
    CurrentEncoding& enc = Singleton<CurrentEncoding>::Instance();
    EXPECT_EQ(&enc, &Singleton<CurrentEncoding>::Instance());
    enc.set(wxS("windows-1251"));
    EXPECT_EQ(Singleton<CurrentEncoding>::Instance().decode(Bytes(PrivetCp1251)), Privet);
    // Destroy removes the instance, and the next Instance builds a fresh one with the default
    // charset. The last Destroy leaves no instance behind for later tests.
    Singleton<CurrentEncoding>::Destroy();
    EXPECT_EQ(Singleton<CurrentEncoding>::Instance().name(), wxString());
    Singleton<CurrentEncoding>::Destroy();
}

// The helpers work with any converter (for commands that re-read text in a charset).
TEST(Encoding, HelpersWithOtherConverter)
{
    wxCSConv koi8(wxS("koi8-r"));
    ASSERT_TRUE(koi8.IsOk());
    // EncodeText and DecodeBytes take the converter explicitly. Latin1MBConv maps each byte to the
    // character with the same code, so decoding with it returns the byte string unchanged.
    const wxString bytes = EncodeText(koi8, Privet);
    EXPECT_EQ(DecodeBytes(koi8, bytes), Privet);
    wxString strict;
    EXPECT_TRUE(EncodeTextStrict(koi8, Privet, strict));
    EXPECT_EQ(strict, bytes);
    Latin1MBConv latin1;
    EXPECT_EQ(DecodeBytes(latin1, bytes), bytes);
}
