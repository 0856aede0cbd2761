/*
 * Tests the text helpers: case changes, file-name truncation, extension stripping, whole-word
 * search and replacement, size and time formatting, and Base64. Most tests are tables of UTF-8
 * inputs and expected outputs, run through U and S. These two helpers convert between UTF-8
 * literals and wxString, so non-ASCII cases can be written directly. ExpectAsserts swaps in a
 * counting wx assertion handler for the life of one object, so precondition checks can be counted
 * without failing the test. CtypeLocale does the same for the C LC_CTYPE locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <wx/debug.h>

#include "core/StringUtils.h"

namespace
{
wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }
std::string S(const wxString& s) { return std::string(s.utf8_str()); }

// Counts failed assertions instead of failing the test, while it lives.
class ExpectAsserts
{
public:
    // The count is static because wxSetAssertHandler takes a plain function. It is reset here, so
    // two objects alive at once would share one count.
    ExpectAsserts() { s_count = 0; m_prev = wxSetAssertHandler(&Count); }
    ~ExpectAsserts() { wxSetAssertHandler(m_prev); }
    int count() const { return s_count; }

private:
    static void Count(const wxString&, int, const wxString&, const wxString&, const wxString&) { ++s_count; }
    static int s_count;
    wxAssertHandler_t m_prev;
};
int ExpectAsserts::s_count = 0;

// Sets LC_CTYPE for one test and restores it.
class CtypeLocale
{
public:
    // The previous locale name is copied into a string because the text setlocale returns can be
    // overwritten by the next setlocale call; m_ok is false when the named locale cannot be set.
    explicit CtypeLocale(const char* name) : m_prev(std::setlocale(LC_CTYPE, nullptr)) { m_ok = std::setlocale(LC_CTYPE, name) != nullptr; }
    ~CtypeLocale() { std::setlocale(LC_CTYPE, m_prev.c_str()); }
    bool ok() const { return m_ok; }

private:
    std::string m_prev;
    bool m_ok;
};
} // namespace

TEST(StringUtils, ChangeCaseTable)
{
    struct Case { const char* text; int mode; const char* expected; };
    // Mode 0, and the out-of-range 7 and -1, leave the text unchanged. Mode 1 upper-cases and mode
    // 2 lower-cases. Mode 3 capitalizes the first letter after each delimiter and lower-cases the
    // rest. Mode 4 capitalizes only the first letter of the text and lower-cases the rest. For
    // mode 3, quotes, brackets, braces, hyphens and underscores start a new word; apostrophes,
    // tabs and slashes do not.
    const Case cases[] = {
        {"Mixed Case", 0, "Mixed Case"},
        {"Mixed Case", 7, "Mixed Case"},
        {"Mixed Case", -1, "Mixed Case"},
        {"Mixed Case", 1, "MIXED CASE"},
        {"Mixed Case", 2, "mixed case"},
        {"the rolling stones", 3, "The Rolling Stones"},
        {"mr. o'neil", 3, "Mr. O'neil"},
        {"(live) [cd]", 3, "(Live) [Cd]"},
        {"ABBA", 3, "Abba"},
        {"rock-n-roll", 3, "Rock-N-Roll"},
        {"{a}\"b\" c_d", 3, "{A}\"B\" C_D"},
        {"a\tb/c", 3, "A\tb/c"},
        {"", 3, ""},
        {"  hello WORLD", 4, "  Hello world"},
        {"_x", 4, "_X"},
        {"-- intro", 4, "-- Intro"},
        {"HELLO, World! (Live)", 4, "Hello, world! (live)"},
        {"-_ -", 4, "-_ -"},
        {"", 4, ""},
        // Unicode: one character in, one out
        {"straße", 1, "STRAßE"},
        {"привет мир", 1, "ПРИВЕТ МИР"},
        {"ПРИВЕТ МИР", 2, "привет мир"},
        {"привет мир", 3, "Привет Мир"},
        {"ΑΘΉΝΑ", 2, "αθήνα"},
        {"σοφός", 1, "ΣΟΦΌΣ"},
        {"ÉCOLE ÉTÉ", 4, "École été"},
        {"ǆungla", 3, "Ǆungla"},
    };
    // Each character maps to exactly one character, so ß stays in STRAßE, ǆ becomes Ǆ, and the
    // length never changes.
    for (const Case& c : cases)
        EXPECT_EQ(S(ChangeCase(U(c.text), c.mode)), c.expected) << c.text << " mode " << c.mode;
}

TEST(StringUtils, CaseMappingDoesNotDependOnTheLocale)
{
    // A locale that cannot be set is skipped, so the test still runs where C.UTF-8 is missing; the
    // results must match in both locales, so the mapping cannot depend on LC_CTYPE.
    for (const char* name : {"C", "C.UTF-8"})
    {
        CtypeLocale loc(name);
        if (!loc.ok())
            continue;
        EXPECT_EQ(S(UpperCase(U("ябß ÿ ä"))), "ЯБß Ÿ Ä") << name;
        EXPECT_EQ(S(LowerCase(U("ЯБ ΣΩ Ä I"))), "яб σω ä i") << name;
        EXPECT_EQ(S(CapitalizeWords(U("ÉTÉ-éTÉ"))), "Été-Été") << name;
    }
}

TEST(StringUtils, TruncateFileNameTable)
{
    struct Case { const char* name; int maximum; const char* expected; };
    // The limit counts characters and includes the extension. With "Long Title.MP3" and 10, ".mp3"
    // takes four characters, leaving six for the stem, "Long T", and the extension comes out
    // lower-cased. A limit below the extension's length still keeps ".mp3". A limit of zero or
    // less on a name without one gives an empty string. A name that does not end exactly in .mp3,
    // like "x.mp3x", is cut as plain text.
    const Case cases[] = {
        {"Long Title.MP3", 10, "Long T.mp3"},
        {"Song.mp3", 64, "Song.mp3"},
        {"Song.mp3", 8, "Song.mp3"},
        {"Song.mp3", 7, "Son.mp3"},
        {"abcdefgh", 3, "abc"},
        {"abc.mp3", 2, ".mp3"},
        {"abc.mp3", -1, ".mp3"},
        {"abc", -5, ""},
        {"abc", 0, ""},
        {".mp3", 2, ".mp3"},
        {"x.mp3x", 3, "x.m"},
        {"Дорога.Mp3", 7, "Дор.mp3"},
        {"", 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(TruncateFileName(U(c.name), c.maximum)), c.expected) << c.name << " max " << c.maximum;
}

TEST(StringUtils, StripMp3ExtensionTable)
{
    // Only a final ".mp3", in any letter case, is removed; a trailing space, a later extension or
    // a bare "mp3" without its dot leaves the name as it is, and ".MP3" alone becomes empty.
    const std::pair<const char*, const char*> cases[] = {
        {"x.Mp3", "x"}, {"mp3", "mp3"}, {".MP3", ""}, {"a.mp3.txt", "a.mp3.txt"},
        {"a.mp3 ", "a.mp3 "}, {"a.mp4", "a.mp4"}, {"", ""}, {"a.b.mp3", "a.b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(StripMp3Extension(U(c.first))), c.second) << c.first;
}

TEST(StringUtils, IsWordTable)
{
    struct Case { const char* word; int start; const char* value; bool expected; };
    // start is the index in value where word must begin. A match counts only when the characters
    // on both sides are delimiters or the ends of the text, so "is" at 2 of "this is it" fails
    // inside "this" and at 5 succeeds.
    const Case cases[] = {
        {"art", 0, "art-rock", true},
        {"rock", 4, "art-rock", true},
        {"art", 2, "smart", false},
        {"art", 0, "artist", false},
        {"is", 2, "this is it", false},
        {"is", 5, "this is it", true},
        {"x", 0, "x", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWord(U(c.word), c.start, U(c.value)), c.expected) << c.word << " at " << c.start << " of " << c.value;
}

TEST(StringUtils, IsWordDelimitersAreExactlyTheEighteen)
{
    const wxString delimiters = wxS(" _-,;:\"'!%?()+=<>.");
    // Checks the list's length first, so a typo in the list cannot make the loop below test a
    // different set.
    ASSERT_EQ(delimiters.length(), 18u);
    // Each printable ASCII character c is placed on both sides of "w", as in "cwc", and IsWord at
    // index 1 must succeed exactly when c is in the list. 'w' is skipped because "www" would test
    // the letter against itself.
    for (int c = 32; c < 127; ++c)
    {
        const bool isDelimiter = delimiters.Find(wxUniChar(c)) != wxNOT_FOUND;
        if (c == 'w')
            continue;
        const wxString ch(wxUniChar(c), 1);
        EXPECT_EQ(IsWord(wxS("w"), 1, ch + wxS("w") + ch), isDelimiter) << "char " << c;
    }
    EXPECT_FALSE(IsWord(wxS("w"), 1, wxS("\twx")));
    EXPECT_FALSE(IsWord(wxS("w"), 1, wxS("[w]")));
}

TEST(StringUtils, ReplaceValueTable)
{
    struct Case { const char* word; const char* repl; const char* value; bool whole, match; const char* expected; bool result; };
    // whole limits replacement to whole words, match makes it case-sensitive, and the result says
    // whether anything was replaced. Matches are taken left to right without overlap, and inserted
    // text is not searched again: "aa" in "aaaa" gives "aa", and replacing "a" with "aa" in "aaa"
    // gives six a's.
    const Case cases[] = {
        {"a", "bb", "a-a", false, true, "bb-bb", true},
        {"the", "X", "theme the", true, true, "theme X", true},
        {"the", "X", "theme the", false, true, "Xme X", true},
        {"ABBA", "ABBA", "abba Gold", false, false, "ABBA Gold", true},
        {"gold", "Silver", "abba Gold", false, true, "abba Gold", false},
        {"gold", "Silver", "abba Gold", false, false, "abba Silver", true},
        {"aa", "a", "aaaa", false, true, "aa", true},
        {"aaa", "b", "aaaa", false, true, "ba", true},
        {"a", "aa", "aaa", false, true, "aaaaaa", true},
        {"abc", "z", "abc-abc.abc", false, true, "z-z.z", true},
        {"abc", "z", "abc-abcd abc", true, true, "z-abcd z", true},
        {"the", "", "the theme", true, true, " theme", true},
        {"x", "y", "abc", false, true, "abc", false},
        {"art", "X", "smart", true, true, "smart", false},
        {"ПРИВЕТ", "Hi", "привет мир, ПРИВЕТ", true, false, "Hi мир, Hi", true},
    };
    for (const Case& c : cases)
    {
        wxString value = U(c.value);
        EXPECT_EQ(ReplaceValue(U(c.word), U(c.repl), value, c.whole, c.match), c.result) << c.word << " in " << c.value;
        EXPECT_EQ(S(value), c.expected) << c.word << " in " << c.value;
    }
}

TEST(StringUtils, CmpValueTable)
{
    struct Case { const char* value; const char* word; bool whole; bool expected; };
    // Searches value for word case-sensitively, so "Art" does not contain "art". With whole set,
    // the occurrence must stand between delimiters, so "artart" fails and "(live)" passes.
    const Case cases[] = {
        {"smart art", "art", true, true},
        {"smart", "art", true, false},
        {"smart", "art", false, true},
        {"artart", "art", true, false},
        {"Art", "art", false, false},
        {"a", "ab", false, false},
        {"(live)", "live", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CmpValue(U(c.value), U(c.word), c.whole), c.expected) << c.word << " in " << c.value;
}

TEST(StringUtils, PreconditionsAssertAndChangeNothing)
{
    // Each of the seven calls below breaks a precondition: an empty word or value, a start outside
    // value, or a word running past its end. Together they must raise seven assertions and leave
    // their arguments unchanged.
    ExpectAsserts asserts;
    wxString value = wxS("abc");
    EXPECT_FALSE(ReplaceValue(wxString(), wxS("x"), value, false, true));
    EXPECT_EQ(value, wxS("abc"));
    wxString empty;
    EXPECT_FALSE(ReplaceValue(wxS("a"), wxS("x"), empty, false, false));
    EXPECT_TRUE(empty.empty());
    EXPECT_FALSE(CmpValue(wxS("abc"), wxString(), false));
    EXPECT_FALSE(CmpValue(wxString(), wxS("a"), false));
    EXPECT_FALSE(IsWord(wxS("a"), -1, wxS("abc")));
    EXPECT_FALSE(IsWord(wxS("a"), 5, wxS("abc")));
    EXPECT_FALSE(IsWord(wxS("abc"), 1, wxS("abc")));
    EXPECT_EQ(asserts.count(), 7);
}

TEST(StringUtils, FormatSizeKbTable)
{
    // The unit steps up past 10 Kb and again past 1024000 Kb. So 11 Kb is shown as 11/1024 rounded
    // to 0.01 Mb, and 1024001 Kb as 0.98 Gb. Values are int64_t, so sizes of several TiB format
    // without overflow.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0 Kb"},
        {10, "10 Kb"},
        {11, "0.01 Mb"},
        {2048, "2.00 Mb"},
        {1536, "1.50 Mb"},
        {1024000, "1000.00 Mb"},
        {1024001, "0.98 Gb"},
        {1048576, "1.00 Gb"},
        {INT64_C(5368709120), "5120.00 Gb"}, // 5 TiB: beyond 32 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(FormatSizeKb(c.first)), c.second) << c.first;
}

TEST(StringUtils, FormatSecondsTable)
{
    // Hours are dropped rather than shown: 3725 s is 1 h 2 min 5 s and prints as "02:05", and 3600
    // s wraps to "00:00".
    const std::pair<int64_t, const char*> seconds[] = {
        {0, "00:00"}, {59, "00:59"}, {60, "01:00"}, {3599, "59:59"}, {3600, "00:00"}, {3725, "02:05"},
    };
    for (const auto& c : seconds)
        EXPECT_EQ(S(FormatSeconds(c.first)), c.second) << c.first;

    // Milliseconds are cut down to whole seconds, not rounded, so 999 gives "00:00" and 61999
    // gives "01:01".
    const std::pair<int64_t, const char*> millis[] = {
        {0, "00:00"}, {999, "00:00"}, {61999, "01:01"},
        {INT64_C(2246525999), "02:05"}, // 26 days, 2 min 5.999 s: beyond 32 bits
    };
    for (const auto& c : millis)
        EXPECT_EQ(S(FormatMilliseconds(c.first)), c.second) << c.first;
}

TEST(StringUtils, Base64EncodeTable)
{
    // Padding follows the input length modulo three: one byte ends in two '=', two bytes in one,
    // and three bytes in none.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"}, {"é\u00ff", "6f8="},
        {"Ж", ""}, // does not fit one byte: nothing encoded
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(Base64EncodeString(U(c.first))), c.second) << c.first;
}

TEST(StringUtils, Base64DecodeTable)
{
    // Input with a character outside the Base64 alphabet, including a space or newline, input
    // whose length is not a multiple of four, and non-ASCII input all give an empty result. One
    // trailing NUL from the decoded bytes is removed, as with "TWFuAA==".
    const std::pair<const char*, const char*> cases[] = {
        {"TWFu", "Man"}, {"TQ==", "M"}, {"6f8=", "é\u00ff"}, {"TWFuAA==", "Man"},
        {"", ""}, {"TW@u", ""}, {"TW Fu", ""}, {"TQ", ""}, {"TWFu\n", ""}, {"ЖЖЖЖ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(Base64DecodeString(U(c.first))), c.second) << c.first;

    // Only one trailing NUL goes.
    const wxString twoNuls = Base64DecodeString(wxS("AAA="));
    ASSERT_EQ(twoNuls.length(), 1u);
    EXPECT_EQ(twoNuls[0], wxUniChar(0));
}

TEST(StringUtils, Base64RoundTripsEveryByte)
{
    wxString all;
    for (int b = 1; b < 256; ++b)
        all += wxUniChar(b);
    // The NUL is followed by "x" so it is not the last byte, which decoding would drop; every byte
    // value from 1 to 255 must then come back unchanged.
    all += wxUniChar(0);
    all += wxS("x");
    EXPECT_EQ(Base64DecodeString(Base64EncodeString(all)), all);
}
