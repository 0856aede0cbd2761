/*
 * Checks the field functions that format, validate and transform tag values, and the tables that
 * pick one function per field code. A fixed list of input/output examples runs under the default C
 * locale, under a global C++ locale with a decimal comma and digit grouping, and under a C locale
 * with a decimal comma when one is installed, so every result must be the same whatever the
 * locale. The table tests pick tables for a tag mode with SelectFieldFuncTables and compare each
 * entry by function pointer. The last test connects the tables to CurrentTagMode, so that set()
 * switches them until DisconnectFieldFuncTables. The tables are shared state, so tests that change
 * them select CommonTag again at the end.
 */
#include <gtest/gtest.h>
#include <clocale>
#include <locale>
#include <string>
#include <wx/config.h>

#include "tag/CurrentTagMode.h"
#include "tag/FieldService.h"

namespace
{
// One input and its expected output for a field function; name is used only in failure messages.
struct Example
{
    FieldFunc func;
    const char* name;
    const char* in;  // UTF-8
    const char* out; // UTF-8
};

// #f turns the function name into a string, so a failed example names its function.
#define EX(f, in, out) {f, #f, in, out}

// Format functions return input that is not a whole number unchanged ("12s", "44.1").
// FormatBitrate pads to three digits (" 96 kbps"). FormatFileSize keeps 10485 as it is but shows
// 10486 as "0.01 Mb", so the switch to megabytes falls between them. TransformRating caps at 255
// and empties signed or non-digit input. TransformV1Track empties anything above 255 or not made
// only of digits.
const Example Examples[] = {
    EX(FormatDuration, "65000", "01:05"),
    EX(FormatDuration, "3725000", "1:02:05"),
    EX(FormatDuration, "36000000", "10:00:00"),
    EX(FormatDuration, "0", "00:00"),
    EX(FormatDuration, "59999", "00:59"),
    EX(FormatDuration, "abc", "abc"),
    EX(FormatDuration, "12s", "12s"),
    EX(FormatDuration, "", ""),
    EX(FormatBitrate, "128000", "128 kbps"),
    EX(FormatBitrate, "96000", " 96 kbps"),
    EX(FormatBitrate, "1411200", "1411 kbps"),
    EX(FormatBitrate, "fast", "fast"),
    EX(FormatFrequency, "44100", "44.1 kHz"),
    EX(FormatFrequency, "48000", "48 kHz"),
    EX(FormatFrequency, "22050", "22.05 kHz"),
    EX(FormatFrequency, "8000", "8 kHz"),
    EX(FormatFrequency, "44.1", "44.1"),
    EX(FormatFileSize, "5242880", "5.00 Mb"),
    EX(FormatFileSize, "10485", "10485"),
    EX(FormatFileSize, "10486", "0.01 Mb"),
    EX(FormatFileSize, "1572864", "1.50 Mb"),
    EX(FormatFileSize, "big", "big"),
    EX(FormatComment, "a\r\nb\nc\rd", "a  b c d"),
    EX(ValidateDigits, "c. 1999-2000", "1999"),
    EX(ValidateDigits, "no year", ""),
    EX(ValidateDigits, "٢٠٠٠ 2001", "2001"), // only ASCII digits count
    EX(ValidateTrack, "Track 03/12 (CD1)", "03/12"),
    EX(ValidateTrack, "/", "/"),
    EX(ValidateTrack, "12a/3", "12"),
    EX(ValidateTrack, "none", ""),
    EX(ValidateFileName, "AC/DC: Live?", "AC_DC_ Live_"),
    EX(ValidateFileName, "<>:\"|?*\\/", "_________"),
    EX(ValidateFileName, "a\tb\x01" "c\x7f" "é", "a_b_c\x7f" "é"),
    EX(TransformFileName, "Song", "Song.mp3"),
    EX(TransformFileName, "Song.MP3", "Song.MP3"),
    EX(TransformFileName, "Song.Mp3", "Song.Mp3"),
    EX(TransformFileName, "mp3", "mp3.mp3"),
    EX(TransformFileName, "Song.mp4", "Song.mp4.mp3"),
    EX(TransformGenre, "(17)", "Rock"),
    EX(TransformGenre, "17", "Rock"),
    EX(TransformGenre, "Chillwave", "Chillwave"),
    EX(TransformRating, "256", "255"),
    EX(TransformRating, "255", "255"),
    EX(TransformRating, "007", "007"),
    EX(TransformRating, "99999999999999999999999", "255"),
    EX(TransformRating, "x", ""),
    EX(TransformRating, "-1", ""),
    EX(TransformRating, "+5", ""),
    EX(TransformRating, "", ""),
    EX(TransformV1Track, "007", "7"),
    EX(TransformV1Track, "300", ""),
    EX(TransformV1Track, "255", "255"),
    EX(TransformV1Track, "99999999999", ""),
    EX(TransformV1Track, "0", "0"),
    EX(TransformV1Track, "3/12", ""),
    EX(TransformV1Track, "", ""),
    EX(TransformV1Year, "19999", "1999"),
    EX(TransformV1Year, "99", "99"),
    EX(KeepValue, "any 1.5", "any 1.5"),
};

// where names the locale setup in failure messages. Both sides are decoded from UTF-8 before they
// are compared.
void CheckExamples(const char* where)
{
    for (const Example& e : Examples)
        EXPECT_EQ(e.func(wxString::FromUTF8(e.in)), wxString::FromUTF8(e.out))
            << where << ": " << e.name << "(\"" << e.in << "\")";
}

// A C++ locale whose numbers use a decimal comma and grouping.
struct CommaPunct : std::numpunct<char>
{
    // With grouping by threes and '.' as the separator, any number formatted through the global
    // C++ locale would read "1.411" instead of "1411", and 44.1 would read "44,1", so the examples
    // catch locale-dependent formatting.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Restores the C and C++ locales when it goes.
class LocaleGuard
{
public:
    // The C locale name is copied into a std::string because the pointer setlocale returns may be
    // overwritten by the next setlocale call.
    LocaleGuard() : m_cpp(std::locale()), m_c(std::setlocale(LC_ALL, nullptr)) {}
    ~LocaleGuard()
    {
        // The C++ locale is restored first: std::locale::global with a named locale also resets
        // the C locale, so the saved C locale name has to be applied after it.
        std::locale::global(m_cpp);
        std::setlocale(LC_ALL, m_c.c_str());
    }

private:
    std::locale m_cpp;
    std::string m_c;
};

// Switches the C locale to one with a decimal comma when the system has one.
bool SetCommaCLocale(int category)
{
    // Installed locale names vary, so several are tried. A name counts only if setlocale accepts
    // it and localeconv then reports ','. A locale that loads but has a '.' decimal point stays
    // set; LocaleGuard puts it back.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "ru_RU.UTF-8", "nl_NL.UTF-8"})
        if (std::setlocale(category, name) && std::localeconv()->decimal_point[0] == ',')
            return true;
    return false;
}
} // namespace

TEST(FieldFunctions, Examples)
{
    CheckExamples("C locale");
}

TEST(FieldFunctions, ExamplesUnderCppDecimalCommaLocale)
{
    LocaleGuard guard;
    // The facet is allocated with new and handed to std::locale, which deletes it when the last
    // locale using it goes.
    std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    CheckExamples("C++ comma locale");
    // Only LC_NUMERIC changes, so the C++ comma locale and the C comma numbers apply together.
    if (SetCommaCLocale(LC_NUMERIC))
        CheckExamples("C++ comma locale and LC_NUMERIC");
}

TEST(FieldFunctions, ExamplesUnderCDecimalCommaLocale)
{
    LocaleGuard guard;
    if (!SetCommaCLocale(LC_ALL))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    CheckExamples("C comma locale");
}

TEST(FieldFunctions, V1TextKeepsFirst250Characters)
{
    // 249 'x' plus three non-ASCII characters makes 252 characters. The cut keeps the 249 x's and
    // 'ж', which shows that the limit counts characters, not UTF-8 bytes.
    const wxString title = wxString(wxS('x'), 249) + wxString::FromUTF8("жé☺");
    const wxString cut = TransformV1Text(title);
    EXPECT_EQ(cut.length(), 250u);
    EXPECT_EQ(cut, title.Left(250));
    EXPECT_EQ(TransformV1Text(wxS("short")), wxS("short"));
}

// The tables by code, as they must stand (entries not listed are KeepValue).
TEST(FieldFunctionTables, EntriesByCode)
{
    SelectFieldFuncTables(CommonTag);
    // Codes from Filename through PaymentUrl. The switch lists only the entries that differ from
    // KeepValue.
    for (MP3FieldCode code : MP3FieldCodes(MP3FieldCode::Filename, MP3FieldCode::PaymentUrl))
    {
        FieldFunc fmt = KeepValue, val = KeepValue, tr = KeepValue;
        switch (code)
        {
        case MP3FieldCode::Filename: val = ValidateFileName; tr = TransformFileName; break;
        case MP3FieldCode::Duration: fmt = FormatDuration; break;
        case MP3FieldCode::Bitrate: fmt = FormatBitrate; break;
        case MP3FieldCode::Frequency: fmt = FormatFrequency; break;
        case MP3FieldCode::FileSize: fmt = FormatFileSize; break;
        case MP3FieldCode::Year: val = ValidateDigits; break;
        case MP3FieldCode::Genre: tr = TransformGenre; break;
        case MP3FieldCode::Track: val = ValidateTrack; break;
        case MP3FieldCode::Comment: fmt = FormatComment; break;
        case MP3FieldCode::OriginalFilename: val = ValidateFileName; break;
        case MP3FieldCode::AudioLength: case MP3FieldCode::Bpm: case MP3FieldCode::PlayCounter: case MP3FieldCode::OriginalYear: val = ValidateDigits; break;
        case MP3FieldCode::Rating: val = ValidateDigits; tr = TransformRating; break;
        default: break;
        }
        EXPECT_EQ(FormatField(code), fmt) << code;
        EXPECT_EQ(ValidateField(code), val) << code;
        EXPECT_EQ(TransformField(code), tr) << code;
    }
    // The V1 transform table covers Filename through Art.
    for (MP3FieldCode code : MP3FieldCodes(MP3FieldCode::Filename, MP3FieldCode::Art))
    {
        FieldFunc tr = KeepValue;
        switch (code)
        {
        case MP3FieldCode::Filename: tr = TransformFileName; break;
        case MP3FieldCode::Title: case MP3FieldCode::Artist: case MP3FieldCode::Album: case MP3FieldCode::Writer: tr = TransformV1Text; break;
        case MP3FieldCode::Year: tr = TransformV1Year; break;
        case MP3FieldCode::Genre: tr = TransformGenre; break;
        case MP3FieldCode::Track: tr = TransformV1Track; break;
        default: break;
        }
        EXPECT_EQ(TransformFieldV1(code), tr) << code;
    }
    EXPECT_EQ(ValidateFuncArrSize, 43u);
    EXPECT_EQ(TransformFuncArrSize, 43u);

    // Under Id3v1Tag both tables shrink to 17 entries. Transform entries equal the V1 table, and
    // validation remains only for codes 0, 10 and 12.
    SelectFieldFuncTables(Id3v1Tag);
    EXPECT_EQ(ValidateFuncArrSize, 17u);
    EXPECT_EQ(TransformFuncArrSize, 17u);
    for (MP3FieldCode code : MP3FieldCodes(MP3FieldCode::Filename, MP3FieldCode::Art))
    {
        EXPECT_EQ(TransformField(code), TransformFieldV1(code)) << code;
        const FieldFunc val = code == 0 ? ValidateFileName : (code == 10 || code == 12) ? ValidateDigits : KeepValue;
        EXPECT_EQ(ValidateField(code), val) << code;
    }
    // Beyond the ID3v1 range the full tables answer.
    EXPECT_EQ(ValidateField(21), ValidateDigits);
    EXPECT_EQ(TransformField(21), TransformRating);
    EXPECT_EQ(ValidateField(17), ValidateFileName);
    // Later tests expect the full tables.
    SelectFieldFuncTables(CommonTag);
}

namespace
{
// The write path: validate, stop on empty, transform.
wxString Write(int code, const wxString& typed)
{
    // The transform is skipped when validation gives an empty string, so it never sees "".
    const wxString valid = ValidateField(code)(typed);
    return valid.empty() ? wxString() : TransformField(code)(valid);
}
} // namespace

TEST(FieldFunctionTables, FollowTagModeWhileConnected)
{
    // Without a config object the tag mode reads no stored setting. Destroy makes the next
    // Instance() a fresh one.
    wxConfigBase* previous = wxConfigBase::Set(nullptr); // no settings file
    CurrentTagMode::Destroy();
    SelectFieldFuncTables(CommonTag);

    CurrentTagMode* tm = CurrentTagMode::Instance();
    tm->set(Id3v1Tag);
    // Because connecting applies the current Id3v1 mode at once, code 12 "3/12" becomes "3" and
    // code 7's 300 characters are cut to 250.
    ConnectFieldFuncTables(); // applies the mode already in force
    EXPECT_EQ(Write(12, wxS("3/12")), wxS("3"));
    EXPECT_EQ(Write(7, wxString(wxS('t'), 300)).length(), 250u);
    // Validation keeps "300", and the V1 track transform empties any value above 255.
    EXPECT_EQ(Write(12, wxS("Track 300")), wxString());

    // set() fires the changed signal, which selects the full tables again.
    tm->set(CommonTag);
    EXPECT_EQ(Write(12, wxS("3/12")), wxS("3/12"));
    EXPECT_EQ(Write(7, wxString(wxS('t'), 300)).length(), 300u);
    EXPECT_EQ(Write(10, wxS("no digits")), wxString());

    tm->set(Id3v1Tag);
    EXPECT_EQ(Write(12, wxS("3/12")), wxS("3"));
    tm->set(Id3v2Tag);
    EXPECT_EQ(Write(12, wxS("3/12")), wxS("3/12"));

    ConnectFieldFuncTables(); // a second connect does not add a second slot
    // num_slots counts the connections on the changed signal; there must still be exactly one.
    EXPECT_EQ(tm->changed.num_slots(), 1u);

    DisconnectFieldFuncTables();
    EXPECT_EQ(tm->changed.num_slots(), 0u);
    // Once disconnected, changing the mode no longer switches the tables: they stay at 43 entries.
    tm->set(Id3v1Tag);
    EXPECT_EQ(ValidateFuncArrSize, 43u);
    EXPECT_EQ(Write(12, wxS("3/12")), wxS("3/12"));

    CurrentTagMode::Destroy();
    DisconnectFieldFuncTables(); // no instance: nothing to do, none created
    EXPECT_FALSE(CurrentTagMode::Exists());
    // Puts back the config object that was in place before the test.
    wxConfigBase::Set(previous);
}
