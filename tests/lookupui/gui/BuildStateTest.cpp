#include <memory>

#include "FakeResponses.h"
#include "LookupGridsFixture.h"
#include "core/CommandFcState.h"
#include "tag/Ufid.h"

namespace
{
class BuildStateTest : public LookupGridsFixture
{
protected:
    // `files` files in the present grid (row i: file i) and `tracks` found tracks.
    void prepare(int files, int tracks)
    {
        fillCopies(files);
        std::vector<int> fnums;
        for (int i = 0; i < files; ++i)
            fnums.push_back(i);
        present(fnums);
        m_found->setResponse(FakeRead::Album(tracks));
        settle();
    }

    static std::vector<int> Codes(const FileState& s)
    {
        std::vector<int> out;
        for (int i = 0; i < s.count(); ++i)
            out.push_back(s.code(i));
        return out;
    }
    static std::vector<int> Fnums(const FcState& state)
    {
        std::vector<int> out;
        for (const FileState& s : state)
            out.push_back(s.fnum());
        return out;
    }
    static std::vector<int> Range(int n)
    {
        std::vector<int> out;
        for (int i = 0; i < n; ++i)
            out.push_back(i);
        return out;
    }
    // The value written to a field, or "<none>".
    static wxString Value(const FileState& s, MP3FieldCode::Code code)
    {
        for (int i = 0; i < s.count(); ++i)
            if (s.code(i) == code)
                return s.value(i);
        return wxS("<none>");
    }

    static constexpr MP3FieldCode::Code Title = MP3FieldCode::Title;
    static constexpr MP3FieldCode::Code Track = MP3FieldCode::Track;
    static constexpr MP3FieldCode::Code Artist = MP3FieldCode::Artist;
    static constexpr MP3FieldCode::Code Album = MP3FieldCode::Album;
    static constexpr MP3FieldCode::Code Year = MP3FieldCode::Year;
    static constexpr MP3FieldCode::Code Genre = MP3FieldCode::Genre;
    static constexpr MP3FieldCode::Code AudioUrl = MP3FieldCode::AudioFileUrl;
    static constexpr MP3FieldCode::Code ShopUrl = MP3FieldCode::CommercialUrl;
    static constexpr MP3FieldCode::Code Publisher = MP3FieldCode::Publisher;
    static constexpr MP3FieldCode::Code UniqueId = MP3FieldCode::UniqueFileId;
};
} // namespace

TEST_F(BuildStateTest, EveryTagModeWritesItsFieldsOfTheFoundTracks)
{
    struct Case
    {
        TagMode mode;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {CommonTag, {Title, Track, Artist, Album, Year, Genre, AudioUrl, ShopUrl, Publisher, UniqueId}},
        {Id3v2Tag, {Title, Track, Artist, Album, Year, Genre, AudioUrl, ShopUrl, Publisher, UniqueId}},
        {Id3v1Tag, {Title, Track, Artist, Album, Year, Genre}},
    };
    prepare(3, 3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CurrentTagMode::name(c.mode));
        setAppMode(c.mode);
        const FcState state = m_found->buildState(*m_present);
        ASSERT_EQ((std::vector<int>{0, 1, 2}), Fnums(state));
        for (const FileState& s : state)
            EXPECT_EQ(c.codes, Codes(s));
        EXPECT_EQ(wxS("Track 2"), Value(state[1], Title));
        EXPECT_EQ(wxS("2"), Value(state[1], Track));
        EXPECT_EQ(wxS("Band"), Value(state[1], Artist));
    }
}

TEST_F(BuildStateTest, SelectedCellsColumnsAndRowsKeepTheirFields)
{
    prepare(4, 4);
    clickAt(cellPoint(m_present, 1, presentCol(MP3FieldCode::Title)), wxMOD_CONTROL);
    clickAt(colLabelPoint(m_present, presentCol(MP3FieldCode::Genre)), wxMOD_CONTROL);
    clickAt(rowLabelPoint(m_present, 2), wxMOD_CONTROL);

    // Row 2 is selected as a whole: its file gets nothing.
    ASSERT_EQ_SOON((std::vector<int>{0, 1, 3}), Fnums(m_found->buildState(*m_present)));
    const FcState state = m_found->buildState(*m_present);
    EXPECT_EQ((std::vector<int>{Title, Track, Artist, Album, Year, AudioUrl, ShopUrl, Publisher, UniqueId}),
              Codes(state[0]));
    EXPECT_EQ((std::vector<int>{Track, Artist, Album, Year, AudioUrl, ShopUrl, Publisher, UniqueId}),
              Codes(state[1]));
    EXPECT_EQ(Codes(state[0]), Codes(state[2]));
    // The covers still go to every file that has a track.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), m_found->fnums(*m_present));
}

TEST_F(BuildStateTest, MoreTracksThanFilesAndMoreFilesThanTracks)
{
    prepare(12, 12);
    present(Range(10));
    EXPECT_EQ(Range(10), Fnums(m_found->buildState(*m_present)));
    EXPECT_EQ(Range(10), m_found->fnums(*m_present));

    present(Range(12));
    m_found->setResponse(FakeRead::Album(10));
    EXPECT_EQ(Range(10), Fnums(m_found->buildState(*m_present)));
    EXPECT_EQ(Range(10), m_found->fnums(*m_present));
}

TEST_F(BuildStateTest, TheCommandWritesTheStateEmptyFieldsAndIdentifiersIncluded)
{
    prepare(2, 2);
    FakeRead r = FakeRead::Album(2);
    r.albumYear.clear();
    r.tracks[0].uniqueId = wxS("8b2d2ab6-7a0b-4d0e-9a3b-1d2c3e4f5a6b");
    m_found->setResponse(r);
    ASSERT_FALSE(m_changer->get(0, MP3FieldCode::Year).empty());

    const FcState state = m_found->buildState(*m_present);
    EXPECT_EQ(wxS(""), Value(state[0], Year));
    EXPECT_EQ(wxS(""), Value(state[1], UniqueId));
    auto command = std::make_unique<CommandFcState>(*m_changer, state);
    ASSERT_TRUE(command->execute());

    EXPECT_TRUE(m_changer->get(0, MP3FieldCode::Year).empty());
    EXPECT_EQ(wxS("Track 1"), m_changer->get(0, MP3FieldCode::Title));
    EXPECT_EQ(wxS("2"), m_changer->get(1, MP3FieldCode::Track));
    const auto& ids = file(0)->id3v2().view().ufids();
    ASSERT_EQ(1u, ids.size());
    EXPECT_EQ(CommandFcState::UfidOwner, ids.begin()->first);
    const std::string id(reinterpret_cast<const char*>(ids.begin()->second->data()),
                         static_cast<size_t>(ids.begin()->second->size()));
    EXPECT_EQ("8b2d2ab6-7a0b-4d0e-9a3b-1d2c3e4f5a6b", id);
    EXPECT_TRUE(file(1)->id3v2().view().ufids().empty());
}
