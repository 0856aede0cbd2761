/*
 * GUI tests of how the found-tracks grid builds an FcState for Apply: one FileState per file that
 * has a track, each holding the field codes and values to write. prepare fills the present grid
 * with files and the found grid with an album of tracks. buildState then pairs row i of one grid
 * with row i of the other. It leaves out the fields of selected cells and columns, and every field
 * of a file whose row is selected. The tag mode decides which fields go in. CommandFcState writes
 * the state into the files, empty values and the unique file identifier included.
 */
#include <memory>
#include <wx/settings.h>
#include <wx/timer.h>

#include "../../lookup/FreedbTestRecords.h"
#include "FakeResponses.h"
#include "LookupGridsFixture.h"
#include "core/CommandFcState.h"
#include "lookup/FreedbReadResponse.h"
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
        // Lets pending grid events run before the test reads the grids.
        settle();
    }

    // The field codes of one file, in the order the state holds them.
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

    // Short names so the case tables fit on a line.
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
    // Common and ID3v2 modes write ten fields; ID3v1 mode writes only the first six, in the same
    // order.
    const Case cases[] = {
        {CommonTag, {Title, Track, Artist, Album, Year, Genre, AudioUrl, ShopUrl, Publisher, UniqueId}},
        {Id3v2Tag, {Title, Track, Artist, Album, Year, Genre, AudioUrl, ShopUrl, Publisher, UniqueId}},
        {Id3v1Tag, {Title, Track, Artist, Album, Year, Genre}},
    };
    // Three files and three tracks, so every file gets a state in every mode.
    prepare(3, 3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CurrentTagMode::name(c.mode));
        setAppMode(c.mode);
        const FcState state = m_found->buildState(*m_present);
        ASSERT_EQ((std::vector<int>{0, 1, 2}), Fnums(state));
        for (const FileState& s : state)
            EXPECT_EQ(c.codes, Codes(s));
        // Row 1 carries the second track: its title, its number and the fake album's artist.
        EXPECT_EQ(wxS("Track 2"), Value(state[1], Title));
        EXPECT_EQ(wxS("2"), Value(state[1], Track));
        EXPECT_EQ(wxS("Band"), Value(state[1], Artist));
    }
}

TEST_F(BuildStateTest, SelectedCellsColumnsAndRowsKeepTheirFields)
{
    prepare(4, 4);
    // Ctrl+clicks add up: one cell, a whole column and a whole row.
    clickAt(cellPoint(m_present, 1, presentCol(MP3FieldCode::Title)), wxMOD_CONTROL);
    clickAt(colLabelPoint(m_present, presentCol(MP3FieldCode::Genre)), wxMOD_CONTROL);
    clickAt(rowLabelPoint(m_present, 2), wxMOD_CONTROL);

    // Row 2 is selected as a whole: its file gets nothing.
    ASSERT_EQ_SOON((std::vector<int>{0, 1, 3}), Fnums(m_found->buildState(*m_present)));
    // Files 0, 1 and 3 sit at indexes 0, 1 and 2 of the state.
    const FcState state = m_found->buildState(*m_present);
    // Genre is gone for every file because its column is selected.
    EXPECT_EQ((std::vector<int>{Title, Track, Artist, Album, Year, AudioUrl, ShopUrl, Publisher, UniqueId}),
              Codes(state[0]));
    // File 1 also loses Title, from its selected cell.
    EXPECT_EQ((std::vector<int>{Track, Artist, Album, Year, AudioUrl, ShopUrl, Publisher, UniqueId}),
              Codes(state[1]));
    EXPECT_EQ(Codes(state[0]), Codes(state[2]));
    // The covers still go to every file that has a track.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), m_found->fnums(*m_present));
}

// A click protects the cell alone, Ctrl+click adds one or takes it out, a click on the
// one protected cell releases it. Protected cells show in the system's selection
// colours whether or not the grid has the focus, also after its row menu was used.
TEST_F(BuildStateTest, AClickProtectsOneCellShownInTheSelectionColours)
{
    prepare(4, 4);
    const int title = presentCol(MP3FieldCode::Title);
    const int genre = presentCol(MP3FieldCode::Genre);
    // The Title and Genre fields Apply leaves alone, as "row code".
    const auto kept = [&] {
        std::vector<wxString> out;
        // Rebuilt at each call, so it reflects the selection of that moment.
        const FcState state = m_found->buildState(*m_present);
        for (const FileState& s : state)
            for (MP3FieldCode::Code code : {Title, Genre})
                if (Value(s, code) == wxS("<none>"))
                    out.push_back(wxString::Format(wxS("%d %d"), s.fnum(), int(code)));
        return out;
    };
    const auto selected = [&](std::vector<std::pair<int, int>> cells) {
        // Waits until exactly the given cells are selected and no others.
        return SettleUntil([&] {
            int count = 0;
            for (int row = 0; row < m_present->GetNumberRows(); ++row)
                for (int col = 0; col < m_present->GetNumberCols(); ++col)
                    count += m_present->IsInSelection(row, col);
            for (const auto& [row, col] : cells)
                if (!m_present->IsInSelection(row, col))
                    return false;
            return count == int(cells.size());
        });
    };
    // The codes as kept() writes them, after the file number.
    const wxString titleCode = wxString::Format(wxS(" %d"), int(Title));
    const wxString genreCode = wxString::Format(wxS(" %d"), int(Genre));

    // A plain click selects one cell alone.
    clickAt(cellPoint(m_present, 1, title));
    ASSERT_TRUE(selected({{1, title}}));
    EXPECT_EQ(std::vector<wxString>{wxS("1") + titleCode}, kept());
    // Another plain click moves the protection to the new cell instead of adding one.
    clickAt(cellPoint(m_present, 2, genre));
    ASSERT_TRUE(selected({{2, genre}}));
    // Ctrl+click adds a cell to the protected ones.
    clickAt(cellPoint(m_present, 0, title), wxMOD_CONTROL);
    ASSERT_TRUE(selected({{0, title}, {2, genre}}));
    EXPECT_EQ((std::vector<wxString>{wxS("0") + titleCode, wxS("2") + genreCode}), kept());

    // The row label's menu, opened and closed with Escape.
    bool opened = false;
    bool closed = false;
    m_present->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
        opened = true;
        e.Skip();
    });
    m_present->Bind(wxEVT_MENU_CLOSE, [&](wxMenuEvent& e) {
        closed = true;
        e.Skip();
    });
    // A timer polls every 100 ms and sends Escape once the menu is open and not yet closed.
    wxTimer escape;
    escape.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (opened && !closed)
            wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    escape.Start(100);
    clickAt(rowLabelPoint(m_present, 3), wxMOD_NONE, wxMOUSE_BTN_RIGHT);
    // Waits for the menu to close; the next line also requires that it opened.
    EXPECT_TRUE(SettleUntil([&] { return closed; }));
    escape.Stop();
    EXPECT_TRUE(opened);

    // The pixels of a cell below its text.
    const auto colourOf = [&](int row, int col) {
        // Captured anew at each call, so it shows the latest paint.
        const wxImage image = CaptureWindow(m_present->GetGridWindow());
        const wxRect rect = m_present->CellToRect(row, col);
        int x = 0, y = 0;
        // The middle of the cell, two pixels above its bottom edge, changed from logical to
        // scrolled window coordinates.
        m_present->CalcScrolledPosition(rect.x + rect.width / 2, rect.GetBottom() - 2, &x, &y);
        // A failed capture gives an invalid colour, which matches no expected colour.
        return image.IsOk() ? wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) : wxColour();
    };
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const auto drawnAsSelected = [&] {
        // The protected cells must show the highlight colour, and the released cell at row 1,
        // title the default background.
        return colourOf(0, title) == highlight && colourOf(2, genre) == highlight &&
               colourOf(1, title) == m_present->GetDefaultCellBackgroundColour();
    };
    EXPECT_TRUE(SettleUntil(drawnAsSelected)) << colourOf(0, title).GetAsString().utf8_string();
    // Moves the focus away and repaints: the protected cells must keep the highlight colour
    // without the focus.
    m_after->SetFocus();
    ASSERT_TRUE(SettleUntil([&] { return !hasFocus(m_present); }));
    m_present->Refresh();
    EXPECT_TRUE(SettleUntil(drawnAsSelected)) << colourOf(0, title).GetAsString().utf8_string();
    SaveScreenshot(m_frame, wxS("present-tracks-protected-cells"));
    // The menu and the focus change left the selection as it was.
    ASSERT_TRUE(selected({{0, title}, {2, genre}}));

    // Ctrl+click on a protected cell releases it.
    clickAt(cellPoint(m_present, 0, title), wxMOD_CONTROL);
    ASSERT_TRUE(selected({{2, genre}}));
    // A plain click on the only protected cell releases it and leaves none.
    clickAt(cellPoint(m_present, 2, genre));
    ASSERT_TRUE(selected({}));
    // With nothing protected, every file gets both Title and Genre.
    EXPECT_TRUE(kept().empty());
}

TEST_F(BuildStateTest, MoreTracksThanFilesAndMoreFilesThanTracks)
{
    // Twelve files and twelve tracks, but only files 0 to 9 are shown, so both the state and the
    // cover files stop at the tenth row.
    prepare(12, 12);
    present(Range(10));
    EXPECT_EQ(Range(10), Fnums(m_found->buildState(*m_present)));
    EXPECT_EQ(Range(10), m_found->fnums(*m_present));

    present(Range(12));
    // Twelve files are shown but only ten tracks are found, so the last two files get nothing,
    // covers included.
    m_found->setResponse(FakeRead::Album(10));
    EXPECT_EQ(Range(10), Fnums(m_found->buildState(*m_present)));
    EXPECT_EQ(Range(10), m_found->fnums(*m_present));
}

TEST_F(BuildStateTest, TheCommandWritesTheStateEmptyFieldsAndIdentifiersIncluded)
{
    prepare(2, 2);
    FakeRead r = FakeRead::Album(2);
    // An empty album year is written as an empty Year, which clears the year the file already has.
    r.albumYear.clear();
    // Only the first track has a unique id. The second writes an empty one, and file 1 ends up
    // with no identifier.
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
    // The identifier is stored under CommandFcState's owner, with the id text as its bytes.
    EXPECT_EQ(CommandFcState::UfidOwner, ids.begin()->first);
    // The frame's data is copied into a string by its exact size, not read as C text.
    const std::string id(reinterpret_cast<const char*>(ids.begin()->second->data()),
                         static_cast<size_t>(ids.begin()->second->size()));
    EXPECT_EQ("8b2d2ab6-7a0b-4d0e-9a3b-1d2c3e4f5a6b", id);
    EXPECT_TRUE(file(1)->id3v2().view().ufids().empty());
}

// What the found grid shows is what Apply writes, in both tags: a NUL in a title and a
// year of full-width digits from a freedb record.
TEST_F(BuildStateTest, TheFoundTextsShownAreTheTextsApplied)
{
    using namespace std::string_literals;
    prepare(2, 2);
    FreedbRecord record;
    record.dyear = "DYEAR=\xef\xbc\x92\xef\xbc\x90\xef\xbc\x90\xef\xbc\x91";   // full-width 2001
    // The s suffix keeps the NUL bytes inside the strings.
    record.tracks = {"TTITLE0=Nul\0title\0\x31"s, "TTITLE1=Other"};
    const std::string text = record.text();
    // Read from UTF-8 with an explicit length, so the embedded NULs survive.
    const FreedbReadResponse r(wxString::FromUTF8(text.data(), text.size()));
    ASSERT_FALSE(r.hasError());
    m_found->setResponse(r);
    settle();
    const int titleCol = m_found->colHeader().col(Title);
    const int yearCol = m_found->colHeader().col(Year);
    // The shown title has a space where each NUL was, and the year shows plain digits.
    EXPECT_EQ(wxS("Nul title 1"), m_found->GetCellValue(0, titleCol));
    EXPECT_EQ(wxS("2001"), m_found->GetCellValue(0, yearCol));

    auto command = std::make_unique<CommandFcState>(*m_changer, m_found->buildState(*m_present));
    ASSERT_TRUE(command->execute());
    for (int fnum = 0; fnum < 2; ++fnum)
    {
        SCOPED_TRACE(fnum);
        // Both tags must hold exactly the texts the grid shows.
        for (TagMode mode : {Id3v2Tag, Id3v1Tag})
        {
            EXPECT_EQ(m_found->GetCellValue(fnum, titleCol), m_changer->get(fnum, MP3FieldCode::Title, mode));
            EXPECT_EQ(m_found->GetCellValue(fnum, yearCol), m_changer->get(fnum, MP3FieldCode::Year, mode));
        }
    }
}
