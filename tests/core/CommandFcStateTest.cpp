#include <memory>
#include <string>
#include <vector>

#include "CoreTestEnv.h"
#include "Mp3Maker.h"
#include "TestSupport.h"
#include "core/CommandFcState.h"

namespace
{
const MP3FieldCode kTitle = MP3FieldCode::Title;
const MP3FieldCode kArtist = MP3FieldCode::Artist;
const MP3FieldCode kAlbum = MP3FieldCode::Album;
const MP3FieldCode kPublisher = MP3FieldCode::Publisher;

// The lookup's Apply with protected fields: the new values of one file and the
// fields it keeps.
class KeptFieldsTest : public CoreTestEnv
{
protected:
    // One file with the tags given (an empty text: no such tag).
    void load(const std::string& v2Title, const std::string& v1Title)
    {
        std::string bytes;
        if (!v2Title.empty())
            bytes += mp3maker::Id3v23({{"TIT2", v2Title}, {"TPE1", "Old artist"}, {"TPUB", "Old label"}}, 64);
        bytes += mp3maker::MpegFrames(3);
        if (!v1Title.empty())
            bytes += mp3maker::Id3v1(v1Title, "Old artist", "Old album");
        fill({{wxS("01.mp3"), bytes}});
    }

    // New artist and album; the title and the publisher protected.
    std::unique_ptr<CommandFcState> applyNewArtist()
    {
        FileState values(0);
        values.addField(true, kArtist, wxS("New artist"));
        values.addField(true, kAlbum, wxS("New album"));
        FcState state;
        state.add(values);
        auto command = std::make_unique<CommandFcState>(*m_changer, state,
                                                        CommandFcState::KeptFields{{0, {kTitle, kPublisher}}});
        EXPECT_TRUE(command->execute());
        return command;
    }

    wxString v1(MP3FieldCode code) { return m_changer->getRaw(0, code, Id3v1Tag); }
    wxString v2(MP3FieldCode code) { return m_changer->getRaw(0, code, Id3v2Tag); }

    // The title of the ID3v1 tag at the end of the file on disk, "<none>" without one.
    std::string diskV1Title()
    {
        const std::string bytes = ReadAll(m_changer->filePath(0));
        if (bytes.size() < 128 || bytes.compare(bytes.size() - 128, 3, "TAG") != 0)
            return "<none>";
        const std::string field = bytes.substr(bytes.size() - 125, 30);
        return field.substr(0, field.find('\0'));
    }
};
} // namespace

// In the common view a tag the Apply creates takes the file's present value of a
// protected field; a tag the file held keeps its own.
TEST_F(KeptFieldsTest, AProtectedFieldKeepsThePresentValueInEveryTag)
{
    const struct
    {
        const char* name;
        std::string v2Title, v1Title;
        wxString keptV2, keptV1;
    } cases[] = {
        {"ID3v2 only: the new ID3v1 tag takes its title", "Old title 1", "", wxS("Old title 1"), wxS("Old title 1")},
        {"ID3v1 only: the new ID3v2 tag takes its title", "", "Old v1 title", wxS("Old v1 title"),
         wxS("Old v1 title")},
        {"both: each keeps its own", "Old v2 title", "Old v1 title", wxS("Old v2 title"), wxS("Old v1 title")},
        {"neither", "", "", wxS(""), wxS("")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        load(c.v2Title, c.v1Title);
        setAppMode(CommonTag);
        std::unique_ptr<CommandFcState> command = applyNewArtist();
        EXPECT_EQ(c.keptV2, v2(kTitle));
        EXPECT_EQ(c.keptV1, v1(kTitle));
        EXPECT_EQ(wxS("New artist"), v1(kArtist));
        EXPECT_EQ(wxS("New artist"), v2(kArtist));
        // A protected field of ID3v2 alone stays as it was.
        EXPECT_EQ(c.v2Title.empty() ? wxS("") : wxS("Old label"), v2(kPublisher));

        // Undo empties what the Apply put into the new tag; redo puts it there again.
        command->undo();
        EXPECT_EQ(wxString::FromUTF8(c.v2Title.c_str()), v2(kTitle));
        EXPECT_EQ(wxString::FromUTF8(c.v1Title.c_str()), v1(kTitle));
        command->redo();
        EXPECT_EQ(c.keptV2, v2(kTitle));
        EXPECT_EQ(c.keptV1, v1(kTitle));

        // Saved, both tags on disk say so.
        ASSERT_TRUE(m_changer->save(0));
        EXPECT_EQ(std::string(c.keptV1.utf8_str()), diskV1Title());
        if (!c.keptV2.empty())
        {
            EXPECT_EQ(std::string(c.keptV2.utf8_str()), MutagenTitle(m_changer->filePath(0)));
        }
    }
}

// A tag the Apply does not write is not created for a protected field, and in the
// ID3v2 view the ID3v1 tag is left alone.
TEST_F(KeptFieldsTest, NoTagIsCreatedForAProtectedFieldAlone)
{
    load("Old title 1", "");
    setAppMode(Id3v2Tag);
    applyNewArtist();
    EXPECT_FALSE(file(0)->id3v1().isPresent());
    EXPECT_EQ(wxS("Old title 1"), v2(kTitle));

    setAppMode(CommonTag);
    FcState none;
    none.add(FileState(0));
    CommandFcState command(*m_changer, none, CommandFcState::KeptFields{{0, {kTitle}}});
    EXPECT_TRUE(command.execute());
    EXPECT_FALSE(file(0)->id3v1().isPresent());
    ASSERT_TRUE(m_changer->save(0));
    EXPECT_EQ("<none>", diskV1Title());
}
