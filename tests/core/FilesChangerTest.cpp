#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Singleton.h"
#include "CoreTestEnv.h"
#include "TestSupport.h"
#include "core/CoreSession.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/Placeholders.h"
#include "core/ProgressUi.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"
#include "tag/FieldService.h"
#include "tag/MP3File.h"

namespace
{
// Fixture copies, named so that the folder walk numbers them in this order.
const char* const kFiles[][2] = {
    {"id3v1.mp3", "a_v1.mp3"},     // ID3v1 only: Title "Test Title", Artist "Café Ñandú"
    {"id3v23.mp3", "b_v2.mp3"},    // ID3v2.3 only: Title "Title v2.3", Track "3/10"
    {"v1v2.mp3", "c_both.mp3"},    // both: Title "Both Tags", Artist "Both Artist", Year 2005
    {"cbr128.mp3", "d_none.mp3"},  // no tag
};

enum FileIdx
{
    V1 = 0,
    V2 = 1,
    Both = 2,
    None = 3
};

class Changer : public CoreTestEnv
{
protected:
    void SetUp() override
    {
        std::vector<std::pair<wxString, std::string>> files;
        for (const auto& f : kFiles)
            files.emplace_back(wxString::FromUTF8(f[1]), ReadAll(FixturePath(wxString::FromUTF8(f[0]))));
        fill(files);
    }
};

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// The bytes of a text in windows-1251, one character per byte.
wxString Cp1251Bytes(const char* utf8)
{
    wxCSConv conv(wxS("windows-1251"));
    const wxString text = U(utf8);
    const wxCharBuffer buf = text.mb_str(conv);
    std::string bytes(buf.data(), buf.length());
    wxString out;
    for (unsigned char c : bytes)
        out += wxUniChar(static_cast<wxUint32>(c));
    return out;
}

const char* const kSame = "\x01"; // the field keeps the value it had
const char* const kNA = "\x02";   // the tag has no such field

enum class Op
{
    SetCurrent, // set (fnum, code, value): the file's current tag
    Set,        // set (fnum, code, value, mode)
    SetByEnc,
    SetValid,       // without placeholder expansion
    SetValidPattern // with placeholder expansion
};

struct WriteCase
{
    const char* name;
    Op op;
    TagMode mode;
    TagMode appMode;
    const char* encoding; // "" for the default
    int file;
    MP3FieldCode code;
    const char* value; // UTF-8
    const char* v1;    // expected raw ID3v1 value (UTF-8 of the held characters), kSame or kNA
    const char* v2;    // expected raw ID3v2 value, kSame or kNA
    bool modified;
};

} // namespace

// Every write operation over the modes, the empty value, the view encoding and
// the raw reading: what each tag holds afterwards.
TEST_F(Changer, WriteTruthTable)
{
    // The windows-1251 bytes of "Привет", each held as the Latin-1 character of that byte.
    const std::string privetBytes = Cp1251Bytes("Привет").utf8_string();
    const WriteCase cases[] = {
        // raw writes: no conversion, no validation
        {"set current (common view) writes both present tags", Op::SetCurrent, CurrentTag, CommonTag, "", Both, MP3FieldCode::Title, "X", "X", "X", true},
        {"set current in ID3v2 mode", Op::SetCurrent, CurrentTag, Id3v2Tag, "", Both, MP3FieldCode::Title, "X", kSame, "X", true},
        {"set Id3v1Tag stores the characters as given", Op::Set, Id3v1Tag, CommonTag, "windows-1251", Both, MP3FieldCode::Title, "Привет", "Привет", kSame, true},
        {"set Id3v2Tag keeps line breaks", Op::Set, Id3v2Tag, CommonTag, "", Both, MP3FieldCode::Comment, "a\nb", kSame, "a\nb", true},
        {"set Id3v2Tag does not validate", Op::Set, Id3v2Tag, CommonTag, "", Both, MP3FieldCode::Year, "abc", kSame, "abc", true},
        {"set CurrentTag writes the file's current tag", Op::Set, CurrentTag, Id3v1Tag, "", Both, MP3FieldCode::Title, "X", "X", kSame, true},
        {"set empty with Id3v1Tag clears ID3v1", Op::Set, Id3v1Tag, CommonTag, "", Both, MP3FieldCode::Title, "", "", kSame, true},

        // setByEnc: ID3v1 gets the bytes of the view encoding
        {"setByEnc Id3v1Tag cp1251", Op::SetByEnc, Id3v1Tag, CommonTag, "windows-1251", Both, MP3FieldCode::Title, "Привет", privetBytes.c_str(), kSame, true},
        {"setByEnc Id3v2Tag cp1251", Op::SetByEnc, Id3v2Tag, CommonTag, "windows-1251", Both, MP3FieldCode::Title, "Привет", kSame, "Привет", true},
        {"setByEnc CommonTag cp1251 writes both", Op::SetByEnc, CommonTag, CommonTag, "windows-1251", Both, MP3FieldCode::Title, "Привет", privetBytes.c_str(), "Привет", true},
        {"setByEnc CommonTag makes a missing ID3v1 tag", Op::SetByEnc, CommonTag, CommonTag, "", V2, MP3FieldCode::Title, "Ünï", "Ünï", "Ünï", true},
        {"setByEnc CommonTag non-ID3v1 field only ID3v2", Op::SetByEnc, CommonTag, CommonTag, "", Both, MP3FieldCode::PlayCounter, "7", kNA, "7", true},
        {"setByEnc CurrentTag follows the application mode", Op::SetByEnc, CurrentTag, Id3v1Tag, "windows-1251", Both, MP3FieldCode::Title, "Привет", privetBytes.c_str(), kSame, true},
        {"setByEnc default encoding keeps what converts", Op::SetByEnc, Id3v1Tag, CommonTag, "", Both, MP3FieldCode::Title, "aЖb", "a?b", kSame, true},
        {"setByEnc empty Id3v1Tag clears ID3v1", Op::SetByEnc, Id3v1Tag, CommonTag, "windows-1251", Both, MP3FieldCode::Artist, "", "", kSame, true},
        {"setByEnc no validation", Op::SetByEnc, Id3v2Tag, CommonTag, "", Both, MP3FieldCode::Year, "abc", kSame, "abc", true},
        {"setByEnc no expansion", Op::SetByEnc, Id3v2Tag, CommonTag, "", Both, MP3FieldCode::Title, "%A", kSame, "%A", true},
        {"setByEnc file field", Op::SetByEnc, CommonTag, CommonTag, "", Both, MP3FieldCode::Filename, "new.mp3", kNA, kNA, true},
        {"setByEnc empty CommonTag through the common view", Op::SetByEnc, CommonTag, Id3v2Tag, "", Both, MP3FieldCode::Title, "", "", "", true},

        // setValid: (expansion,) validation, transformation, conversion
        {"setValid Year CommonTag writes both", Op::SetValid, CommonTag, CommonTag, "", Both, MP3FieldCode::Year, "c. 1999", "1999", "1999", true},
        {"setValid Year CommonTag on a file with no tag", Op::SetValid, CommonTag, CommonTag, "", None, MP3FieldCode::Year, "1999", "1999", "1999", true},
        {"setValid Play counter CommonTag only ID3v2", Op::SetValid, CommonTag, CommonTag, "", Both, MP3FieldCode::PlayCounter, "x12", kNA, "12", true},
        {"setValid Year that validates to nothing", Op::SetValid, Id3v2Tag, Id3v2Tag, "", Both, MP3FieldCode::Year, "abc", kSame, kSame, false},
        {"setValid Track full tables", Op::SetValid, Id3v2Tag, Id3v2Tag, "", Both, MP3FieldCode::Track, "3/12 (CD1)", kSame, "3/12", true},
        {"setValid Track ID3v1 tables", Op::SetValid, Id3v1Tag, Id3v1Tag, "", Both, MP3FieldCode::Track, "3/12", "3", kSame, true},
        {"setValid Track ID3v1: a number the byte cannot hold is no track", Op::SetValid, Id3v1Tag, Id3v1Tag, "", Both, MP3FieldCode::Track, "300", "", kSame, true},
        {"setValid Id3v1Tag under the full tables", Op::SetValid, Id3v1Tag, CommonTag, "", Both, MP3FieldCode::Track, "3/12", "3/12", kSame, true},
        {"setValid CurrentTag in ID3v1 mode", Op::SetValid, CurrentTag, Id3v1Tag, "windows-1251", Both, MP3FieldCode::Title, "Привет", privetBytes.c_str(), kSame, true},
        {"setValid Genre transformed", Op::SetValid, Id3v2Tag, Id3v2Tag, "", Both, MP3FieldCode::Genre, "(17)", kSame, "Rock", true},
        {"setValid Filename gets .mp3", Op::SetValid, CommonTag, CommonTag, "", Both, MP3FieldCode::Filename, "a:b", kNA, kNA, true},
        {"setValid without expansion keeps %", Op::SetValid, Id3v2Tag, Id3v2Tag, "", Both, MP3FieldCode::Title, "100%Live %A", kSame, "100%Live %A", true},
        {"setValid pattern expands", Op::SetValidPattern, Id3v2Tag, Id3v2Tag, "", Both, MP3FieldCode::Title, "100%Live %A", kSame,
         "100Both Albumive Both Artist", true},
        {"setValid pattern row number", Op::SetValidPattern, Id3v2Tag, Id3v2Tag, "", Both, MP3FieldCode::Track, "%#", kSame, "3", true},
        {"setValid pattern into ID3v1 encodes file fields", Op::SetValidPattern, Id3v1Tag, Id3v1Tag, "windows-1251", Both, MP3FieldCode::Title,
         "%F", "c_both", kSame, true},
        {"setValid pattern expanding to nothing writes the empty text", Op::SetValidPattern, Id3v2Tag, Id3v2Tag, "", Both, MP3FieldCode::Comment, "%C",
         kSame, "", true},
        {"setValid empty CommonTag through the common view", Op::SetValid, CommonTag, Id3v2Tag, "", Both, MP3FieldCode::Artist, "", "", "", true},
        // The ID3v2 half must not see what the ID3v1 half just wrote (the common view
        // falls back to ID3v1 for a field ID3v2 lacks).
        {"setValid pattern CommonTag expands against the values before the write", Op::SetValidPattern, CommonTag, CommonTag,
         "", V1, MP3FieldCode::Title, "%T (live)", "Test Title (live)", "Test Title (live)", true},
    };

    for (const WriteCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        setAppMode(c.appMode);
        setEncoding(c.encoding);
        const MP3FieldCode code(c.code);
        MP3File* f = m_changer->file(c.file);
        f->setModified(false);
        const wxString oldV1 = code.isId3v1Code() ? m_changer->getRaw(c.file, code, Id3v1Tag) : wxString();
        const wxString oldV2 = m_changer->getRaw(c.file, code, Id3v2Tag);
        const wxString value = U(c.value);

        switch (c.op)
        {
        case Op::SetCurrent: m_changer->set(c.file, code, value); break;
        case Op::Set: m_changer->set(c.file, code, value, c.mode); break;
        case Op::SetByEnc: m_changer->setByEnc(c.file, value, code, c.mode); break;
        case Op::SetValid: m_changer->setValid(c.mode, value, c.file, code, FilesChanger::Expand::None); break;
        case Op::SetValidPattern: m_changer->setValid(c.mode, value, c.file, code, FilesChanger::Expand::Placeholders); break;
        }

        if (code.isFileCode())
        {
            // File fields: one value whatever the mode.
            const wxString expected = c.op == Op::SetValid ? wxS("a_b.mp3") : value;
            EXPECT_EQ(m_changer->getRaw(c.file, code), expected);
            EXPECT_EQ(m_changer->getRaw(c.file, code, Id3v1Tag), expected);
        }
        if (std::string(c.v1) != kNA)
        {
            EXPECT_EQ(m_changer->getRaw(c.file, code, Id3v1Tag), std::string(c.v1) == kSame ? oldV1 : U(c.v1)) << "ID3v1";
        }
        if (std::string(c.v2) != kNA)
        {
            EXPECT_EQ(m_changer->getRaw(c.file, code, Id3v2Tag), std::string(c.v2) == kSame ? oldV2 : U(c.v2)) << "ID3v2";
        }
        EXPECT_EQ(m_changer->isModified(c.file), c.modified);
    }
}

// An empty value clears the field in the file's current tag, whatever the
// application's mode says.
TEST_F(Changer, EmptyCurrentTagUsesTheFilesOwnTag)
{
    setAppMode(Id3v2Tag);
    m_changer->file(Both)->setCurrentTag(Id3v1Tag);
    m_changer->setValid(CurrentTag, wxString(), Both, MP3FieldCode::Title, FilesChanger::Expand::Placeholders);
    EXPECT_EQ(m_changer->getRaw(Both, MP3FieldCode::Title, Id3v1Tag), wxString());
    EXPECT_EQ(m_changer->getRaw(Both, MP3FieldCode::Title, Id3v2Tag), wxS("Both Tags"));

    m_changer->file(Both)->setCurrentTag(Id3v2Tag);
    m_changer->setByEnc(Both, wxString(), MP3FieldCode::Artist, CurrentTag);
    EXPECT_EQ(m_changer->getRaw(Both, MP3FieldCode::Artist, Id3v2Tag), wxString());
    EXPECT_FALSE(m_changer->getRaw(Both, MP3FieldCode::Artist, Id3v1Tag).empty());
}

// get formats for display; getRaw gives the stored text, not decoded.
TEST_F(Changer, ReadTruthTable)
{
    setEncoding("windows-1251");
    m_changer->set(V2, MP3FieldCode::Comment, wxS("line1\r\nline2"), Id3v2Tag);
    m_changer->set(V1, MP3FieldCode::Title, Cp1251Bytes("Привет"), Id3v1Tag);
    m_changer->file(None)->setFileField(MP3FieldCode::Duration, wxS("3725000"));

    struct ReadCase
    {
        int file;
        MP3FieldCode code;
        TagMode mode; // CurrentTag: the one-argument forms
        wxString formatted;
        wxString raw;
    };
    const ReadCase cases[] = {
        {V2, MP3FieldCode::Comment, CurrentTag, wxS("line1  line2"), wxS("line1\r\nline2")},
        {V2, MP3FieldCode::Comment, Id3v2Tag, wxS("line1  line2"), wxS("line1\r\nline2")},
        {None, MP3FieldCode::Duration, CurrentTag, wxS("1:02:05"), wxS("3725000")},
        {None, MP3FieldCode::Duration, Id3v1Tag, wxS("1:02:05"), wxS("3725000")},
        // ID3v1 text: the held byte string, the same in every read
        {V1, MP3FieldCode::Title, Id3v1Tag, Cp1251Bytes("Привет"), Cp1251Bytes("Привет")},
        {V1, MP3FieldCode::Title, CommonTag, Cp1251Bytes("Привет"), Cp1251Bytes("Привет")},
        {V1, MP3FieldCode::Artist, CurrentTag, U("Café Ñandú"), U("Café Ñandú")},
        // the common view falls back to ID3v1 where ID3v2 is empty
        {V1, MP3FieldCode::Album, CommonTag, wxS("Test Album"), wxS("Test Album")},
        {V1, MP3FieldCode::Album, Id3v2Tag, wxString(), wxString()},
        {V2, MP3FieldCode::Track, CurrentTag, wxS("3/10"), wxS("3/10")},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "file " << c.file << " code " << c.code << " mode " << c.mode);
        if (c.mode == CurrentTag)
        {
            EXPECT_EQ(m_changer->get(c.file, c.code), c.formatted);
            EXPECT_EQ(m_changer->getRaw(c.file, c.code), c.raw);
        }
        else
        {
            EXPECT_EQ(m_changer->get(c.file, c.code, c.mode), c.formatted);
            EXPECT_EQ(m_changer->getRaw(c.file, c.code, c.mode), c.raw);
        }
    }
}

// A value read with getRaw and put back with setRaw after a change is the
// value it was: line breaks and ID3v1 bytes survive, also in a view encoding
// that would not read those bytes back.
TEST_F(Changer, RawRoundTrip)
{
    setEncoding("windows-1251");
    m_changer->set(Both, MP3FieldCode::Comment, wxS("one\ntwo"), Id3v2Tag);
    m_changer->set(Both, MP3FieldCode::Title, wxS("\xC0\xE1 \xFE\x98"), Id3v1Tag); // 0x98 is no character in windows-1251

    struct RoundTrip
    {
        TagMode appMode;
        TagMode mode;
        MP3FieldCode code;
    };
    const RoundTrip cases[] = {
        {Id3v2Tag, Id3v2Tag, MP3FieldCode::Comment}, {Id3v2Tag, CurrentTag, MP3FieldCode::Comment}, {Id3v1Tag, Id3v1Tag, MP3FieldCode::Title}, {Id3v1Tag, CurrentTag, MP3FieldCode::Title},
        {CommonTag, CommonTag, MP3FieldCode::Comment}, {CommonTag, CurrentTag, MP3FieldCode::Comment}, {Id3v2Tag, Id3v2Tag, MP3FieldCode::Duration},
    };
    for (const RoundTrip& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " code " << c.code);
        setAppMode(c.appMode);
        const wxString v1 = m_changer->getRaw(Both, MP3FieldCode::Title, Id3v1Tag);
        const wxString v2 = m_changer->getRaw(Both, c.code, Id3v2Tag);
        const wxString before = c.mode == CurrentTag ? m_changer->getRaw(Both, c.code) : m_changer->getRaw(Both, c.code, c.mode);
        m_changer->setValid(c.mode, wxS("changed"), Both, c.code, FilesChanger::Expand::None);
        m_changer->setRaw(Both, before, c.code, c.mode);
        EXPECT_EQ(m_changer->getRaw(Both, MP3FieldCode::Title, Id3v1Tag), v1);
        EXPECT_EQ(m_changer->getRaw(Both, c.code, Id3v2Tag), v2);
    }

    // A comment round trip through the display text would lose its line break.
    EXPECT_NE(m_changer->get(Both, MP3FieldCode::Comment, Id3v2Tag), m_changer->getRaw(Both, MP3FieldCode::Comment, Id3v2Tag));
}

// The common view holding the same text in both tags is put back exactly.
TEST_F(Changer, RawRoundTripCommonViewWithBothTags)
{
    setEncoding("windows-1251");
    m_changer->setByEnc(Both, U("Привет"), MP3FieldCode::Title, CommonTag);
    const wxString v1 = m_changer->getRaw(Both, MP3FieldCode::Title, Id3v1Tag);
    const wxString v2 = m_changer->getRaw(Both, MP3FieldCode::Title, Id3v2Tag);
    ASSERT_EQ(v1, Cp1251Bytes("Привет"));

    const wxString before = m_changer->getRaw(Both, MP3FieldCode::Title, CommonTag);
    m_changer->setValid(CommonTag, wxS("other"), Both, MP3FieldCode::Title, FilesChanger::Expand::None);
    m_changer->setRaw(Both, before, MP3FieldCode::Title, CommonTag);
    EXPECT_EQ(m_changer->getRaw(Both, MP3FieldCode::Title, Id3v1Tag), v1);
    EXPECT_EQ(m_changer->getRaw(Both, MP3FieldCode::Title, Id3v2Tag), v2);
}

namespace
{
// Records every signal of the changer and of the current file, in order.
class Recorder
{
public:
    Recorder(FilesChanger& fc, CurrentFile& cur)
    {
        m_conns.emplace_back(fc.fileChanged.connect([this](int f) { log("fileChanged", f); }));
        m_conns.emplace_back(fc.fileReloaded.connect([this](int f) { log("fileReloaded", f); }));
        m_conns.emplace_back(fc.fileModified.connect([this](int f) { log("fileModified", f); }));
        m_conns.emplace_back(fc.fieldChanged.connect(
            [this](int f, MP3FieldCode c) { log("fieldChanged", f, "," + std::to_string(int(c))); }));
        m_conns.emplace_back(fc.anyFileChanged.connect([this]() { m_log.push_back("any"); }));
        m_conns.emplace_back(fc.filesShownChanged.connect([this]() { m_log.push_back("shown"); }));
        m_conns.emplace_back(cur.fileChanged.connect([this](MP3File* f) { m_log.push_back(f ? "cur.file" : "cur.none"); m_files.push_back(f); }));
        m_conns.emplace_back(cur.fileRefreshed.connect([this]() { m_log.push_back("cur.refreshed"); }));
        m_conns.emplace_back(cur.fieldChanged.connect([this](MP3FieldCode c) { log("cur.field", c); }));
    }

    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(m_log);
        return out;
    }
    std::vector<MP3File*> m_files;

private:
    void log(const char* what, int n, const std::string& more = std::string())
    {
        m_log.push_back(std::string(what) + "(" + std::to_string(n) + more + ")");
    }

    std::vector<std::string> m_log;
    std::vector<boost::signals2::scoped_connection> m_conns;
};

using Log = std::vector<std::string>;
} // namespace

TEST_F(Changer, SignalCascade)
{
    auto rec = std::make_unique<Recorder>(*m_changer, *CurrentFile::Instance());

    // Writes change data only.
    m_changer->setValid(CommonTag, wxS("1999"), 1, MP3FieldCode::Year, FilesChanger::Expand::Placeholders);
    m_changer->setByEnc(1, wxS("x"), MP3FieldCode::Title, CommonTag);
    m_changer->setRaw(1, wxS("y"), MP3FieldCode::Title, Id3v2Tag);
    m_changer->set(1, MP3FieldCode::Title, wxS("z"));
    EXPECT_EQ(rec->take(), Log{});

    m_changer->setCurrentFile(2);
    EXPECT_EQ(rec->take(), Log{"cur.file"});
    EXPECT_EQ(rec->m_files.back(), m_changer->file(2));
    EXPECT_EQ(CurrentFile::Instance()->fnum(), 2);
    m_changer->setCurrentFile(2);
    EXPECT_EQ(rec->take(), Log{});

    // The own slot runs first: row label, modified state twice, tag panes; then
    // the later listener.
    m_changer->fieldChanged(2, MP3FieldCode::Title);
    EXPECT_EQ(rec->take(), (Log{"any", "fileModified(2)", "any", "cur.field(7)", "fieldChanged(2,7)"}));
    m_changer->fieldChanged(1, MP3FieldCode::Artist);
    EXPECT_EQ(rec->take(), (Log{"any", "fileModified(1)", "any", "fieldChanged(1,8)"}));

    m_changer->fileChanged(2);
    EXPECT_EQ(rec->take(), (Log{"any", "cur.refreshed", "fileChanged(2)"}));
    m_changer->fileChanged(0);
    EXPECT_EQ(rec->take(), (Log{"any", "fileChanged(0)"}));

    // A reload refreshes the current file but is no change.
    m_changer->fileReloaded(2);
    EXPECT_EQ(rec->take(), (Log{"cur.refreshed", "fileReloaded(2)"}));
    m_changer->fileReloaded(3);
    EXPECT_EQ(rec->take(), (Log{"fileReloaded(3)"}));

    m_changer->fileModified(3);
    EXPECT_EQ(rec->take(), (Log{"any", "fileModified(3)"}));
    m_changer->filesShownChanged();
    EXPECT_EQ(rec->take(), (Log{"shown"}));

    m_changer->setCurrentFile(-1);
    EXPECT_EQ(rec->take(), Log{"cur.none"});
    m_changer->setCurrentFile(-1);
    EXPECT_EQ(rec->take(), Log{});
    m_changer->fieldChanged(2, MP3FieldCode::Title);
    EXPECT_EQ(rec->take(), (Log{"any", "fileModified(2)", "any", "fieldChanged(2,7)"}));

    // A listener that goes away is disconnected; the own slots stay.
    rec.reset();
    int any = 0;
    boost::signals2::scoped_connection c = m_changer->anyFileChanged.connect([&any]() { ++any; });
    m_changer->fieldChanged(0, MP3FieldCode::Title);
    EXPECT_EQ(any, 2);
}

// Save and reload go through the collection with the file's folder.
TEST_F(Changer, SaveAndReload)
{
    m_changer->setValid(Id3v2Tag, wxS("Saved Title"), Both, MP3FieldCode::Title, FilesChanger::Expand::None);
    ASSERT_TRUE(m_changer->isModified(Both));
    ASSERT_TRUE(m_changer->save(Both));
    EXPECT_FALSE(m_changer->isModified(Both));

    m_changer->set(Both, MP3FieldCode::Title, wxS("unsaved"), Id3v2Tag);
    ASSERT_TRUE(m_changer->reload(Both));
    EXPECT_EQ(m_changer->getRaw(Both, MP3FieldCode::Title, Id3v2Tag), wxS("Saved Title"));
    EXPECT_FALSE(m_changer->isModified(Both));
    EXPECT_EQ(m_changer->filePath(Both), m_dir.file(wxS("c_both.mp3")));
    EXPECT_EQ(m_changer->filePath(m_changer->file(Both)), m_dir.file(wxS("c_both.mp3")));
}

// The collection announces when the number of modified files crosses zero: the
// first change, the last save, re-read or restore, and a new fill.
TEST_F(Changer, ModifiedCountCrossesZero)
{
    std::vector<bool> seen;
    boost::signals2::scoped_connection c = m_fc->modifiedChanged.connect([&seen](bool on) { seen.push_back(on); });
    const auto change = [this](int fnum) {
        m_changer->set(fnum, MP3FieldCode::Title, wxS("changed"), Id3v2Tag);
        m_changer->fieldChanged(fnum, MP3FieldCode::Title);
    };
    change(V2);
    change(V2);
    change(Both);
    EXPECT_EQ((std::vector<bool>{true}), seen);
    EXPECT_EQ(2, m_fc->modifiedCount());

    ASSERT_TRUE(m_changer->save(V2));
    EXPECT_EQ((std::vector<bool>{true}), seen);
    ASSERT_TRUE(m_changer->reload(Both));
    EXPECT_EQ((std::vector<bool>{true, false}), seen);

    // A flag restored by an undo is counted through the file's signal.
    change(None);
    file(None)->setModified(false);
    m_changer->fileChanged(None);
    EXPECT_EQ((std::vector<bool>{true, false, true, false}), seen);

    // Signals of files that are not loaded count nothing.
    m_changer->fileModified(17);
    change(V1);
    ASSERT_TRUE(m_fc->fill(m_dir.path(), false));
    EXPECT_EQ((std::vector<bool>{true, false, true, false, true, false}), seen);
    EXPECT_EQ(0, m_fc->modifiedCount());
    EXPECT_FALSE(m_fc->isModified());
}

// The single instance works on the files collection's singleton.
TEST(FilesChangerInstance, UsesTheCollectionSingleton)
{
    CoreSession session;
    HeadlessProgress progress;
    ProgressUi::Install(&progress);
    FilesChanger& changer = FilesChanger::Instance();
    EXPECT_TRUE(FilesChanger::Exists());
    EXPECT_EQ(&changer, &FilesChanger::Instance());
    EXPECT_EQ(&changer.collection(), &Singleton<FilesCollection>::Instance());
    EXPECT_EQ(changer.currentFile(), -1);
    FilesChanger::Destroy();
    EXPECT_FALSE(FilesChanger::Exists());
    ProgressUi::Uninstall(&progress);
}
