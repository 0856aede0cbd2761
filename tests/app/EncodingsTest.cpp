#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <iconv.h>
#include <map>
#include <string>
#include <vector>

#include "CommandIds.h"
#include "Singleton.h"
#include "shell/Encodings.h"
#include "shell/RecentEncodings.h"
#include "tag/CurrentEncoding.h"
#include "tag/Text8bit.h"

namespace
{
wxString Bytes(const std::string& raw)
{
    return Latin1ToString(raw);
}

// The system's converters this test program opened: every iconv_open of the
// toolkit's converters passes through here.
std::atomic<int> g_iconvOpens{0};
} // namespace

extern "C" iconv_t iconv_open(const char* to, const char* from)
{
    using Open = iconv_t (*)(const char*, const char*);
    static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
    ++g_iconvOpens;
    return next(to, from);
}

TEST(Encodings, NamesAndCaptionsById)
{
    EXPECT_EQ(wxString(), GetEncoding(ID_Menu_Enc_Default));
    EXPECT_EQ(wxS("WINDOWS-1251"), GetEncoding(6218));
    EXPECT_EQ(wxS("MacCentralEurRoman"), GetEncoding(6254));
    EXPECT_EQ(wxS("MacCentralEurRoman"), GetChangeEncoding(6327));
    EXPECT_EQ(wxS("GB2312"), GetEncoding(ID_Menu_Enc_Max));
    EXPECT_EQ(wxS("Default"), GetEncodingDescription(ID_Menu_Enc_Default));
    EXPECT_EQ(wxS("Central European (MacCE)"), GetEncodingDescription(6254));
    EXPECT_EQ(wxS("Cyrillic (Windows-1251)"), GetEncodingDescription(6218));
}

// Which of the menu charsets the system converts, and a sample read through each
// the way the views read 8-bit text.
TEST(Encodings, MenuCharsetsConvertThroughTheHelper)
{
    const std::map<wxString, std::pair<std::string, wxString>> samples = {
        {wxS("WINDOWS-1251"), {"\xCF\xF0\xE8\xE2\xE5\xF2", wxString::FromUTF8("Привет")}},
        {wxS("MacRoman"), {"\x80", wxString::FromUTF8("Ä")}},
        {wxS("KOI8-R"), {"\xF0\xD2\xC9\xD7\xC5\xD4", wxString::FromUTF8("Привет")}},
        {wxS("CP-866"), {"\x8F\xE0\xA8\xA2\xA5\xE2", wxString::FromUTF8("Привет")}},
        {wxS("ISO-8859-7"), {"\xC1", wxString::FromUTF8("Α")}},
        {wxS("WINDOWS-1252"), {"\x80", wxString::FromUTF8("€")}},
        {wxS("MacCentralEurRoman"), {"\x80", wxString::FromUTF8("Ä")}},
        {wxS("MacIcelandic"), {"\x80\x8A", wxString::FromUTF8("Ää")}},
        {wxS("WINDOWS-936"), {"\xC4\xE3\xBA\xC3", wxString::FromUTF8("你好")}},
        {wxS("BIG5"), {"\xA7\x41", wxString::FromUTF8("你")}},
        {wxS("WINDOWS-932"), {"\x82\xA0", wxString::FromUTF8("あ")}},
    };
    const std::vector<int> entries = MenuEncodingEntries();
    ASSERT_EQ(39u, entries.size());
    CurrentEncoding encoding;
    for (int n : entries)
    {
        const wxString name = GetEncoding(ID_Menu_Enc_Default + n);
        SCOPED_TRACE(name);
        const bool missing = name == wxS("MacGreek") || name == wxS("MacCroatian");
        EXPECT_EQ(!missing, EncodingAvailable(n));
        if (missing)
            continue;
        encoding.set(name);
        EXPECT_EQ(name, encoding.name());
        EXPECT_EQ(wxS("Track 7"), encoding.decode(wxS("Track 7")));
        const auto sample = samples.find(name);
        if (sample != samples.end())
        {
            EXPECT_EQ(sample->second.second, encoding.decode(Bytes(sample->second.first)));
        }
    }
    // Default is the fixed ISO-8859-1 conversion, whatever the locale.
    encoding.set(GetEncoding(ID_Menu_Enc_Default));
    EXPECT_EQ(wxString::FromUTF8("Ä"), encoding.decode(Bytes("\xC4")));
    EXPECT_TRUE(EncodingAvailable(0));
}

// Whether the system converts an encoding is asked once per process: menus built
// again (every tag pane has one) open no converter.
TEST(Encodings, AvailabilityIsAskedOncePerProcess)
{
    const std::vector<int> entries = MenuEncodingEntries();
    std::vector<bool> first;
    for (int n : entries)
        first.push_back(EncodingAvailable(n));
    const int opened = g_iconvOpens;
    for (int round = 0; round < 3; ++round)
    {
        std::vector<bool> again;
        for (int n : entries)
            again.push_back(EncodingAvailable(n));
        EXPECT_EQ(first, again);
    }
    EXPECT_EQ(opened, g_iconvOpens.load());
    // A converter made for use still opens one: the count sees the toolkit's calls.
    CurrentEncoding encoding;
    encoding.set(wxS("KOI8-R"));
    EXPECT_LT(opened, g_iconvOpens.load());
}

TEST(RecentEncodings, FollowsTheChoices)
{
    RecentEncodings recent;
    struct Step
    {
        int chosen;
        int apply;
        int checked;
        bool changed;
        std::vector<int> list;
    };
    const Step steps[] = {
        {6218, 6218, 6190, true, {6218}},
        {6200, 6200, 6190, true, {6200, 6218}},
        {6218, 6218, 6191, false, {6200, 6218}},       // already in the list: no reordering
        {6191, 6218, 6191, false, {6200, 6218}},       // a recent entry applies what it stands for
        {6190, 6200, 6190, false, {6200, 6218}},
        {6193, 6193, 6193, false, {6200, 6218}},       // Default keeps the list
        {6194, 6194, 6190, true, {6194, 6200, 6218}},
        {6209, 6209, 6190, true, {6209, 6194, 6200}},  // the oldest goes
        {6192, 6200, 6192, false, {6209, 6194, 6200}},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.chosen);
        const RecentEncodings::Choice choice = recent.choose(s.chosen);
        EXPECT_EQ(s.apply, choice.apply);
        EXPECT_EQ(s.checked, choice.checked);
        EXPECT_EQ(s.changed, choice.changed);
        EXPECT_EQ(s.list, recent.list());
    }
}
