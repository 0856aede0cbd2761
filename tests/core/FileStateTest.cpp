#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Singleton.h"
#include "CoreTestEnv.h"
#include "Mp3Maker.h"
#include "TestSupport.h"
#include "core/Command.h"
#include "core/CurrentFile.h"
#include "core/FileState.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/Placeholders.h"
#include "core/ProgressUi.h"
#include "core/UndoHistory.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"
#include "tag/FieldService.h"
#include "tag/Id3v2FrameHeader.h"
#include "tag/Id3v2Frames.h"
#include "tag/MP3File.h"
#include "tag/Text8bit.h"

namespace
{
// A cell command as the grid makes them: records every selected cell, then writes
// the value into each; undo puts the recorded values back.
class AssignCommand : public Command
{
public:
    AssignCommand(FilesChanger& changer, SelFields& sel, const wxString& value, TagMode mode)
        : m_changer(changer), m_sel(&sel), m_value(value), m_mode(mode)
    {
    }

    int64_t memSize() const override
    {
        if (m_memSize == 0)
            m_memSize = m_state.memSize() + 52 + (m_value.empty() ? 0 : 8 * int64_t(m_value.length()));
        return m_memSize;
    }
    bool execute() override
    {
        SaveStateFunctor save(m_changer, m_state, m_mode);
        m_sel->foreachField(save);
        save.release();
        FieldFn write([this](int fnum, MP3FieldCode code) {
            action(fnum, code);
            m_changer.fieldChanged(fnum, code);
        });
        m_sel->foreachField(write);
        m_sel = nullptr;
        return true;
    }
    void undo() override
    {
        for (const FileState& s : m_state)
        {
            s.restoreFields(m_changer);
            m_changer.fileChanged(s.fnum());
        }
    }
    void redo() override
    {
        for (const FileState& s : m_state)
        {
            for (int i = 0; i < s.count(); ++i)
                action(s.fnum(), s.code(i));
            m_changer.fileChanged(s.fnum());
        }
    }
    FcState* state() override { return &m_state; }

private:
    void action(int fnum, MP3FieldCode code)
    {
        m_changer.setValid(m_mode, m_value, fnum, code, FilesChanger::Expand::None);
    }

    FilesChanger& m_changer;
    SelFields* m_sel;
    wxString m_value;
    TagMode m_mode;
    FcState m_state;
    mutable int64_t m_memSize = 0;
};

// A tag command: keeps a copy of each file's tag part, then deletes or empties it.
class TagCommand : public Command
{
public:
    enum Kind
    {
        Delete,
        Cut
    };
    TagCommand(FilesChanger& changer, std::vector<int> fnums, TagMode mode, Kind kind)
        : m_changer(changer), m_fnums(std::move(fnums)), m_mode(mode), m_kind(kind)
    {
    }

    int64_t memSize() const override
    {
        if (m_memSize == 0)
            m_memSize = m_state.memSize() + 16;
        return m_memSize;
    }
    bool execute() override
    {
        for (int fnum : m_fnums)
        {
            FileState s(fnum, 0);
            s.copyTag(m_changer.file(fnum), m_mode);
            s.setWasModified(m_changer.isModified(fnum));
            m_state.add(s);
            action(fnum);
        }
        return true;
    }
    void undo() override
    {
        for (const FileState& s : m_state)
            s.restoreTag(*m_changer.file(s.fnum()), m_mode);
    }
    void redo() override
    {
        for (const FileState& s : m_state)
            action(s.fnum());
    }
    FcState* state() override { return &m_state; }

private:
    void action(int fnum)
    {
        MP3File* f = m_changer.file(fnum);
        if (m_kind == Delete)
            f->chooseTag(m_mode)->remove();
        else
            f->chooseTag(m_mode)->clear();
        f->setModified(true);
    }

    FilesChanger& m_changer;
    std::vector<int> m_fnums;
    TagMode m_mode;
    Kind m_kind;
    FcState m_state;
    mutable int64_t m_memSize = 0;
};

using mp3maker::Frame;

std::string Utf16Le(const std::string& ascii)
{
    std::string out;
    for (char c : ascii)
        out += std::string{c, '\0'};
    return out;
}

// A version 2.3 tag with a field, a comment over two lines, a described comment,
// a private frame, a frame in no table marked to be dropped on a tag change, and
// a music CD identifier, in front of id3v1.mp3 (audio and an ID3v1 tag).
std::string DeepTagFile()
{
    std::string frames = Frame("TIT2", std::string("\0Deep Title", 11)) +
                         Frame("COMM", std::string("\0eng\0first line\nsecond line", 28)) +
                         Frame("COMM", std::string("\0engnote\0described", 18)) +
                         Frame("PRIV", std::string("owner@example\0\x01\x02\x03", 17)) +
                         Frame("XZZY", "gone", 0x80) +
                         Frame("MCDI", Utf16Le("2+96+2A00+5A00"));
    return mp3maker::Id3v23({}, 0, frames) + ReadAll(FixturePath(wxS("id3v1.mp3")));
}

// The frames of a raw view: id, value and body size.
std::vector<std::string> FrameList(const Id3v2TagRawView& raw)
{
    std::vector<std::string> v;
    for (const auto& f : raw.frames())
        v.push_back(std::string(f->header()->frameId().utf8_str()) + "|" +
                    // A frame whose text lives in the view packs without it.
                    (f->valueInView() ? std::string("(view)") : std::string(f->getValue().utf8_str())) + "|" +
                    std::to_string(f->getPackedSize()));
    return v;
}

const std::vector<uint32_t> kToc = {0x96, 0x2A00, 0x5A00};

// ID3v1 title bytes: "Привет" in windows-1251, then 0x98, which that charset lacks.
const char kCyrillicTitle[] = "\xcf\xf0\xe8\xe2\xe5\xf2\x98";

enum FileIdx
{
    V1 = 0,      // id3v1.mp3 with the title bytes above
    V23 = 1,     // id3v23.mp3
    Both = 2,    // v1v2.mp3 with the title bytes above in its ID3v1 tag
    Plain3 = 3,  // id3v1.mp3
    Deep = 4,    // DeepTagFile()
    Plain5 = 5,  // id3v1.mp3
    FileCount = 6
};

std::string WithId3v1Title(std::string bytes, const std::string& title)
{
    const size_t at = bytes.size() - 128 + 3;
    std::string field = title;
    field.resize(30, '\0');
    bytes.replace(at, 30, field);
    return bytes;
}

class Snapshots : public CoreTestEnv
{
protected:
    void SetUp() override
    {
        const std::string v1 = ReadAll(FixturePath(wxS("id3v1.mp3")));
        const std::string files[FileCount] = {
            WithId3v1Title(v1, kCyrillicTitle),
            ReadAll(FixturePath(wxS("id3v23.mp3"))),
            WithId3v1Title(ReadAll(FixturePath(wxS("v1v2.mp3"))), kCyrillicTitle),
            v1,
            DeepTagFile(),
            v1,
        };
        std::vector<std::pair<wxString, std::string>> named;
        for (int i = 0; i < FileCount; ++i)
            named.emplace_back(wxString::Format(wxS("f%d.mp3"), i), files[i]);
        fill(named);
    }

    void TearDown() override
    {
        m_history.clear();
        CoreTestEnv::TearDown();
    }

    // Runs and records a cell command over the cells.
    void assign(std::vector<SelCell> cells, const wxString& value, TagMode mode)
    {
        VectorSelFields sel(std::move(cells));
        auto cmd = std::make_unique<AssignCommand>(*m_changer, sel, value, mode);
        ASSERT_TRUE(cmd->execute());
        m_history.add(std::move(cmd));
    }

    UndoHistory m_history;
};

const wxString kTitleBytes = Latin1ToString(kCyrillicTitle, sizeof kCyrillicTitle - 1);

TEST(FileStateSize, CountsValuesPairsAndTagCopy)
{
    EXPECT_EQ(8, FileState().memSize());
    FileState s(3, 4);
    EXPECT_EQ(80, s.memSize());
    FcState list;
    EXPECT_EQ(36, list.memSize());
    s.addField(false, MP3FieldCode::Title, wxS("abc"));
    EXPECT_EQ(144, s.memSize());
    list.add(s);
    EXPECT_EQ(180, list.memSize());
    // Copies share the data.
    FileState copy(s);
    copy.addField(true, MP3FieldCode::Album, wxString());
    EXPECT_EQ(184, s.memSize());
    EXPECT_TRUE(s.wasModified());
    EXPECT_EQ(220, list.memSize());

    MP3File source(CommonTag);
    source.setTagField(MP3FieldCode::Title, wxS("Title"), Id3v2Tag);
    FileState tag(0, 0);
    tag.copyTag(&source, CommonTag);
    ASSERT_TRUE(tag.tagCopy());
    EXPECT_EQ(80 + tag.tagCopy()->memSize(), tag.memSize());
    // A second copy reuses the snapshot's MP3File.
    MP3File* first = tag.tagCopy().get();
    source.setTagField(MP3FieldCode::Title, wxS("Other"), Id3v2Tag);
    tag.copyTag(&source, Id3v2Tag);
    EXPECT_EQ(first, tag.tagCopy().get());
    EXPECT_EQ(wxS("Other"), first->getTagField(MP3FieldCode::Title, Id3v2Tag));

    Id3v2TagView::TextMap map;
    map[wxS("ab")] = wxS("xyz");
    map[wxString()] = wxS("q");
    map[wxS("k")] = wxString();
    EXPECT_EQ(4 * 2 + 8 * 3 + 8 + 4, TagViewMemSize(map));
    EXPECT_EQ(0, TagViewMemSize(Id3v2TagView::TextMap()));
}

TEST_F(Snapshots, CellsOfOneFileShareASnapshotUntilAnotherFileComes)
{
    setAppMode(Id3v2Tag);
    FcState state;
    SaveStateFunctor save(*m_changer, state, CurrentTag);
    VectorSelFields sel({{3, MP3FieldCode::Title}, {3, MP3FieldCode::Artist}, {5, MP3FieldCode::Album},
                         {3, MP3FieldCode::Year}});
    sel.foreachField(save);
    save.release();

    ASSERT_EQ(3u, state.size());
    EXPECT_EQ(3, state[0].fnum());
    EXPECT_EQ(2, state[0].count());
    EXPECT_EQ(MP3FieldCode::Title, int(state[0].code(0)));
    EXPECT_EQ(MP3FieldCode::Artist, int(state[0].code(1)));
    EXPECT_EQ(5, state[1].fnum());
    EXPECT_EQ(1, state[1].count());
    EXPECT_EQ(3, state[2].fnum());
    EXPECT_EQ(MP3FieldCode::Year, int(state[2].code(0)));

    // The cells recorded at once make the same snapshots.
    file(5)->setModified(true);
    FcState all;
    SaveStateFunctor batch(*m_changer, all, CurrentTag);
    batch.recordAll(sel.cells());
    batch.release();
    file(5)->setModified(false);
    ASSERT_EQ(state.size(), all.size());
    for (size_t i = 0; i < state.size(); ++i)
    {
        EXPECT_EQ(state[i].fnum(), all[i].fnum()) << i;
        EXPECT_EQ(state[i].wasModified() || state[i].fnum() == 5, all[i].wasModified()) << i;
        ASSERT_EQ(state[i].count(), all[i].count()) << i;
        for (int f = 0; f < state[i].count(); ++f)
        {
            EXPECT_EQ(int(state[i].code(f)), int(all[i].code(f)));
            EXPECT_EQ(state[i].value(f), all[i].value(f));
        }
    }
    EXPECT_EQ(state.memSize(), all.memSize());

    FcState copy = state;   // shares the list
    file(3)->setModified(true);
    copy.removeSavedFiles(m_fc);
    ASSERT_EQ(2u, state.size());
    EXPECT_EQ(3, state[0].fnum());
    EXPECT_EQ(3, state[1].fnum());

    state.add(FileState(5, 0));
    state.removeFnum(3);
    ASSERT_EQ(1u, state.size());
    EXPECT_EQ(5, state[0].fnum());
    state.removeFnum(3);
    EXPECT_EQ(1u, state.size());
    state.removeFnums({5, 7});
    EXPECT_TRUE(state.empty());
}

// The ID3v1 title holds bytes that windows-1251 shows as Cyrillic, and one it
// cannot show at all: undo gives back exactly these bytes.
TEST_F(Snapshots, UndoRestoresId3v1BytesWhateverTheViewEncoding)
{
    setEncoding("windows-1251");
    for (TagMode mode : {Id3v1Tag, CommonTag})
    {
        SCOPED_TRACE(mode);
        setAppMode(mode);
        ASSERT_EQ(kTitleBytes, file(V1)->getTagField(MP3FieldCode::Title, Id3v1Tag));
        ASSERT_EQ(kTitleBytes, file(Both)->getTagField(MP3FieldCode::Title, Id3v1Tag));
        const std::string onDisk = ReadAll(m_fc->filePath(V1));

        assign({{V1, MP3FieldCode::Title}, {Both, MP3FieldCode::Title}}, wxString::FromUTF8("Новое имя"), mode);
        const wxString written = Latin1ToString("\xcd\xee\xe2\xee\xe5 \xe8\xec\xff", 9);
        EXPECT_EQ(written, file(V1)->getTagField(MP3FieldCode::Title, Id3v1Tag));
        EXPECT_TRUE(file(V1)->isModified());

        m_history.undo();
        EXPECT_EQ(kTitleBytes, file(V1)->getTagField(MP3FieldCode::Title, Id3v1Tag));
        EXPECT_EQ(kTitleBytes, file(Both)->getTagField(MP3FieldCode::Title, Id3v1Tag));
        // The ID3v2 title of the file with both tags differed and comes back too.
        EXPECT_EQ(wxS("Both Tags"), file(Both)->getTagField(MP3FieldCode::Title, Id3v2Tag));
        EXPECT_FALSE(file(V1)->isModified());
        EXPECT_FALSE(file(Both)->isModified());

        // Saved after the undo, the ID3v1 tag on disk is byte for byte the old one.
        file(V1)->setModified(true);
        ASSERT_TRUE(m_fc->save(V1));
        const std::string after = ReadAll(m_fc->filePath(V1));
        ASSERT_GE(after.size(), 128u);
        EXPECT_EQ(onDisk.substr(onDisk.size() - 128), after.substr(after.size() - 128));

        m_history.redo();
        EXPECT_EQ(written, file(V1)->getTagField(MP3FieldCode::Title, Id3v1Tag));
        m_history.undo();
        EXPECT_EQ(kTitleBytes, file(V1)->getTagField(MP3FieldCode::Title, Id3v1Tag));
        m_history.clear();
    }
}

TEST_F(Snapshots, UndoRestoresTheLineBreaksOfAComment)
{
    setAppMode(Id3v2Tag);
    const wxString comment = wxS("first line\nsecond line");
    ASSERT_EQ(comment, file(Deep)->getTagField(MP3FieldCode::Comment, Id3v2Tag));
    const wxString multi = wxS("one\r\ntwo\nthree");
    file(V23)->setTagField(MP3FieldCode::Comment, multi, Id3v2Tag);   // an earlier edit: V23 is modified

    assign({{Deep, MP3FieldCode::Comment}, {V23, MP3FieldCode::Comment}}, wxS("short"), Id3v2Tag);
    EXPECT_EQ(wxS("short"), file(Deep)->getTagField(MP3FieldCode::Comment, Id3v2Tag));

    m_history.undo();
    EXPECT_EQ(comment, file(Deep)->getTagField(MP3FieldCode::Comment, Id3v2Tag));
    EXPECT_EQ(multi, file(V23)->getTagField(MP3FieldCode::Comment, Id3v2Tag));
    EXPECT_FALSE(file(Deep)->isModified());
    EXPECT_TRUE(file(V23)->isModified());   // it was modified before the command
}

// A snapshot without fields keeps the modified flag the file had.
TEST_F(Snapshots, EmptySnapshotKeepsTheModifiedFlag)
{
    file(Plain3)->setModified(true);
    FcState state;
    SaveStateFunctor save(*m_changer, state, CommonTag);
    save(Plain3, MP3FieldCode::Title);
    save(Plain5, MP3FieldCode::Title);
    ASSERT_EQ(2u, state.size());
    EXPECT_TRUE(state[0].wasModified());
    EXPECT_FALSE(state[1].wasModified());

    FileState bare(Plain3, 0);
    bare.setWasModified(m_changer->isModified(Plain3));
    bare.restoreFields(*m_changer);
    EXPECT_TRUE(file(Plain3)->isModified());
}

TEST_F(Snapshots, UndoOfATagDeleteOrCutGivesBackFramesAndCdIdentifier)
{
    MP3File* f = file(Deep);
    const std::vector<std::string> frames = FrameList(f->id3v2().rawView());
    ASSERT_EQ(6u, frames.size());
    ASSERT_EQ(kToc, f->mcdi()->offsets());
    const wxString v1Title = f->getTagField(MP3FieldCode::Title, Id3v1Tag);

    for (TagCommand::Kind kind : {TagCommand::Delete, TagCommand::Cut})
    {
        SCOPED_TRACE(kind);
        auto cmd = std::make_unique<TagCommand>(*m_changer, std::vector<int>{Deep}, CommonTag, kind);
        ASSERT_TRUE(cmd->execute());
        const FileState snapshot = (*cmd->state())[0];
        m_history.add(std::move(cmd));

        EXPECT_TRUE(f->mcdi()->offsets().empty());
        EXPECT_TRUE(f->getTagField(MP3FieldCode::Title, Id3v2Tag).empty());
        EXPECT_EQ(kind == TagCommand::Delete, f->id3v2().rawView().frames().empty());
        // The snapshot keeps its own identifier and frames.
        EXPECT_EQ(kToc, snapshot.tagCopy()->mcdi()->offsets());
        EXPECT_EQ(frames, FrameList(snapshot.tagCopy()->id3v2().rawView()));
        EXPECT_EQ(80 + snapshot.tagCopy()->memSize() + 13 + 20 + 46 + 27 + 14 + 38, snapshot.memSize());

        for (int round = 0; round < 2; ++round)
        {
            m_history.undo();
            EXPECT_EQ(kToc, f->mcdi()->offsets());
            EXPECT_NE(snapshot.tagCopy()->mcdi(), f->mcdi());
            EXPECT_EQ(frames, FrameList(f->id3v2().rawView()));
            EXPECT_EQ(wxS("Deep Title"), f->getTagField(MP3FieldCode::Title, Id3v2Tag));
            EXPECT_EQ(wxS("first line\nsecond line"), f->getTagField(MP3FieldCode::Comment, Id3v2Tag));
            EXPECT_EQ(v1Title, f->getTagField(MP3FieldCode::Title, Id3v1Tag));
            EXPECT_TRUE(f->id3v2().isPresent());
            EXPECT_TRUE(f->id3v1().isPresent());
            EXPECT_FALSE(f->isModified());
            // Redo empties the file again; the snapshot is untouched.
            m_history.redo();
            EXPECT_TRUE(f->mcdi()->offsets().empty());
        }
        m_history.undo();
    }

    // Written to disk and read again: everything that was there is there.
    f->setModified(true);
    ASSERT_TRUE(m_fc->save(Deep));
    ASSERT_TRUE(m_fc->reload(Deep));
    EXPECT_EQ(kToc, f->mcdi()->offsets());
    EXPECT_EQ(v1Title, f->getTagField(MP3FieldCode::Title, Id3v1Tag));
    std::vector<std::string> kept = frames;
    kept.erase(kept.begin() + 4);   // the frame marked to be dropped on a tag change
    kept.push_back("TLEN|(view)|11"); // the audio length that loading filled in
    EXPECT_EQ(kept, FrameList(f->id3v2().rawView()));
}

// A tag that did not exist before a paste-like change does not exist after undo.
TEST_F(Snapshots, UndoGivesBackWhetherATagExisted)
{
    MP3File* f = file(V23);
    ASSERT_FALSE(f->id3v1().isPresent());
    FileState s(V23, 0);
    s.copyTag(f, Id3v1Tag);
    s.setWasModified(false);
    f->setTagField(MP3FieldCode::Title, wxS("Pasted"), Id3v1Tag);
    ASSERT_TRUE(f->id3v1().isPresent());
    s.restoreTag(*f, Id3v1Tag);
    EXPECT_FALSE(f->id3v1().isPresent());
    EXPECT_TRUE(f->getTagField(MP3FieldCode::Title, Id3v1Tag).empty());
    EXPECT_FALSE(f->isModified());
}
} // namespace

// Tags as common writers make them, of every version: a tag snapshot taken before
// a title change or a tag delete gives every frame back on undo, and a save after
// the undo keeps them all (as mutagen reads them).
TEST(FileStateTagCopy, UndoThenSaveKeepsEveryFrameOfEveryVersion)
{
    const std::string compare = ReadAll(FixturePath(wxS("writers/compare.py")));
    const wxString names[] = {wxS("v22_itunes.mp3"), wxS("v23_compressed.mp3"), wxS("v24_podcast.mp3"),
                              wxS("v24_two_comments.mp3")};
    for (const wxString& name : names)
        for (bool deleteTag : {false, true})
        {
            SCOPED_TRACE(std::string(name.utf8_str()) + (deleteTag ? " delete" : " title"));
            const wxString original = FixturePath(wxS("writers/") + name);
            TempDir dir;
            const wxString path = dir.file(wxS("saved.mp3"));
            ASSERT_TRUE(WriteAll(path, ReadAll(original)));
            MP3File f(CommonTag);
            ASSERT_TRUE(f.load(path));

            FileState s(0, 0);
            s.copyTag(&f, CommonTag);
            if (deleteTag)
                f.id3v2().remove();
            else
                f.setField(MP3FieldCode::Title, wxS("Changed"));
            // Saved changes before the snapshot, so the file is written after the undo.
            s.setWasModified(true);
            s.restoreTag(f, CommonTag);
            EXPECT_TRUE(f.id3v2().isPresent());
            EXPECT_EQ(wxS("Old title"), f.getField(MP3FieldCode::Title));

            ASSERT_TRUE(f.save()) << f.lastFailure().text();
            std::string out;
            EXPECT_EQ(0, RunPython(compare, {std::string(original.utf8_str()), std::string(path.utf8_str()),
                                             "Old title"},
                                   out));
            EXPECT_EQ("OK\n", out);
        }
}
