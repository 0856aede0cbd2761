#include "FreedbDialogFixture.h"

#include "tag/MP3File.h"

namespace
{
using LookupController = FreedbDialogFixture;

size_t CoverCount(MP3File* file)
{
    return static_cast<size_t>(file->chooseTag(CommonTag)->coversCount());
}
} // namespace

// Get, as the service answers and as the user acts while it waits (Stop, Cancel, the
// close box, a click on Get or a selection in the albums grid).
TEST_F(LookupController, GetEndsAsTheServiceAndTheUserDecide)
{
    struct Case
    {
        const char* name;
        // Scripts the client, and the user's actions while it waits.
        std::function<void()> script;
        int queries;
        std::vector<wxString> reads;
        int albums;
        int found;
        std::vector<wxString> messages;
        bool shown = true;
    };
    const wxString error = wxS("Error: Could not connect to the server!");
    // What the dialog showed while a request ran.
    bool albumsOff = false;
    bool getWasStop = false;
    bool getOffAfterStop = false;
    const auto noteStates = [&] {
        albumsOff = !m_dlg->albumsGrid().IsEnabled();
        getWasStop = m_dlg->isBusy() && m_dlg->getButton()->IsEnabled();
    };
    const auto stopNow = [&] {
        pressGet();
        getOffAfterStop = !m_dlg->isBusy() && !m_dlg->getButton()->IsEnabled();
    };
    const Case cases[] = {
        {"three matches: the first is read at once",
         [&] {
             scriptThreeMatches();
             m_client->duringQuery = noteStates;
         },
         1, {wxS("id0")}, 3, 3, {}},
        {"the query fails: one message, nothing shown",
         [&] { m_client->matches.reset(); }, 1, {}, 0, 0, {error}},
        {"no match: one row, nothing read",
         [&] { m_client->matches = FakeQuery(); }, 1, {}, 1, 0, {}},
        {"the first read fails: one message",
         [&] {
             scriptThreeMatches();
             m_client->albums.erase(wxS("id0"));
         },
         1, {wxS("id0")}, 3, 0, {error}},
        {"Stop during the query: Get at once, no message",
         [&] {
             scriptThreeMatches();
             m_client->duringQuery = stopNow;
         },
         1, {}, 0, 0, {}},
        {"Stop, then Get, during the query: nothing starts",
         [&] {
             scriptThreeMatches();
             m_client->duringQuery = [&] {
                 stopNow();
                 pressGet();
             };
         },
         1, {}, 0, 0, {}},
        {"Stop during the first read, which comes in all the same: not shown",
         [&] {
             scriptThreeMatches();
             m_client->succeedAfterStop = true;
             m_client->duringRead = stopNow;
         },
         1, {wxS("id0")}, 3, 0, {}},
        {"a selection during the first read: nothing starts",
         [&] {
             scriptThreeMatches();
             m_client->duringRead = [&] {
                 noteStates();
                 selectAlbum(2);
             };
         },
         1, {wxS("id0")}, 3, 3, {}},
        {"Cancel during the query, which then fails: no message",
         [&] {
             scriptThreeMatches();
             m_client->duringQuery = [&] { press(m_dlg->cancelButton()); };
         },
         1, {}, 0, 0, {}, false},
        {"the close box during a read that succeeds: nothing shown",
         [&] {
             scriptThreeMatches();
             m_client->succeedAfterStop = true;
             m_client->duringRead = [&] { m_dlg->Close(); };
         },
         1, {wxS("id0")}, 0, 0, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        build();
        open();
        m_prompter.asked.clear();
        albumsOff = getWasStop = getOffAfterStop = false;
        c.script();
        pressGet();

        EXPECT_EQ(0, m_client->overlaps);
        EXPECT_EQ(c.queries, m_client->queries);
        EXPECT_EQ(c.reads, m_client->reads);
        EXPECT_EQ(c.albums, albumRows());
        EXPECT_EQ(c.found, foundRows());
        EXPECT_EQ(c.messages, messages());
        EXPECT_EQ(c.shown, m_dlg->IsShown());
        // Idle again, Get usable, the albums grid on.
        EXPECT_FALSE(m_dlg->isBusy());
        EXPECT_TRUE(m_dlg->getButton()->IsEnabled());
        EXPECT_TRUE(m_dlg->albumsGrid().IsEnabled());
        EXPECT_FALSE(m_dlg->controller().requestRunning());
        EXPECT_EQ(c.found > 0 && c.shown, applyOn());
    }

    // While the query ran the albums grid was off and Get read "Stop".
    build();
    open();
    scriptThreeMatches();
    m_client->duringQuery = noteStates;
    pressGet();
    EXPECT_TRUE(albumsOff);
    EXPECT_TRUE(getWasStop);
    // After Stop Get waits for the stopped request.
    build();
    open();
    scriptThreeMatches();
    m_client->duringQuery = stopNow;
    pressGet();
    EXPECT_TRUE(getOffAfterStop);
    // A selection that reached the albums grid during the first read leaves the grid
    // on the row whose tracks are shown.
    build();
    open();
    scriptThreeMatches();
    m_client->duringRead = [&] { selectAlbum(2); };
    pressGet();
    EXPECT_EQ(0, m_dlg->albumsGrid().GetGridCursorRow());
    EXPECT_EQ(wxS("A 1"), foundTitle(0));
    selectAlbum(2);
    EXPECT_EQ(wxS("C 1"), foundTitle(0));
}

TEST_F(LookupController, GetWithoutFilesEmptiesTheGridsAndAsksNothing)
{
    open();
    scriptThreeMatches();
    pressGet();
    ASSERT_EQ(3, albumRows());
    ASSERT_EQ(3, foundRows());
    m_dlg->presentGrid().clearRows();
    pressGet();
    EXPECT_EQ(1, m_client->queries);
    EXPECT_EQ(1u, m_client->reads.size());
    EXPECT_EQ(0, albumRows());
    EXPECT_EQ(0, foundRows());
    EXPECT_EQ(0, m_dlg->controller().cache().size());
    EXPECT_EQ(*wxWHITE, coverPixel(10, 10));
    EXPECT_FALSE(m_dlg->isBusy());
    EXPECT_TRUE(m_prompter.asked.empty());
}

// Each match is read once; a read that failed is asked again.
TEST_F(LookupController, MatchesAreReadOnceAndFailedReadsAgain)
{
    open();
    scriptThreeMatches();
    const FakeRead second = m_client->albums[wxS("id1")];
    m_client->albums.erase(wxS("id1"));
    bool busyWhileReading = false;
    bool albumsOffWhileReading = false;
    pressGet();
    ASSERT_EQ(wxS("A 1"), foundTitle(0));
    EXPECT_EQ(wxS("one.example"), m_client->servers.back());

    // The third: read now, busy meanwhile; with its genre.
    m_client->duringRead = [&] {
        busyWhileReading = m_dlg->isBusy();
        albumsOffWhileReading = !m_dlg->albumsGrid().IsEnabled();
    };
    selectAlbum(2);
    EXPECT_TRUE(busyWhileReading);
    EXPECT_TRUE(albumsOffWhileReading);
    EXPECT_EQ((std::vector<wxString>{wxS("id0"), wxS("id2")}), m_client->reads);
    EXPECT_EQ(wxS("rock"), m_client->genres.back());
    EXPECT_EQ(wxS("C 1"), foundTitle(0));
    EXPECT_FALSE(m_dlg->isBusy());

    // The first again: from the cache.
    selectAlbum(0);
    EXPECT_EQ(2u, m_client->reads.size());
    EXPECT_EQ(wxS("A 1"), foundTitle(0));

    // The second fails: a message, nothing shown; selected again it is asked again.
    selectAlbum(1);
    EXPECT_EQ((std::vector<wxString>{wxS("Error: Could not connect to the server!")}), messages());
    EXPECT_EQ(0, foundRows());
    EXPECT_FALSE(applyOn());
    selectAlbum(2);
    EXPECT_EQ(3u, m_client->reads.size());
    m_client->albums[wxS("id1")] = second;
    selectAlbum(1);
    EXPECT_EQ((std::vector<wxString>{wxS("id0"), wxS("id2"), wxS("id1"), wxS("id1")}), m_client->reads);
    EXPECT_EQ(wxS("B 1"), foundTitle(0));
    EXPECT_TRUE(applyOn());
    EXPECT_EQ(0, m_client->overlaps);

    // The second server entry goes to the client as its text.
    m_dlg->serverChoice()->SetSelection(1);
    pressGet();
    EXPECT_EQ(wxS("two.example"), m_client->servers.back());
}

// Stop while a selected row is read: the row stays unread, the earlier preview stays.
TEST_F(LookupController, StopWhileReadingARowShowsNothingOfIt)
{
    open();
    scriptThreeMatches();
    m_client->albums[wxS("id0")].covers.push_back(Picture(40, 40));
    pressGet();
    ASSERT_EQ(*wxBLACK, coverPixel(5, 5));
    m_client->duringRead = [&] { pressGet(); };
    selectAlbum(1);
    EXPECT_TRUE(m_prompter.asked.empty());
    EXPECT_EQ(0, foundRows());
    EXPECT_EQ(*wxBLACK, coverPixel(5, 5));
    EXPECT_EQ(nullptr, m_dlg->controller().cache().get(1));
    EXPECT_TRUE(m_dlg->albumsGrid().IsEnabled());
    EXPECT_TRUE(m_dlg->getButton()->IsEnabled());
}

// Cancel during a read that succeeds all the same: nothing of it reaches the next run.
TEST_F(LookupController, TheNextRunAfterCancelDuringAReadStartsEmpty)
{
    open();
    scriptThreeMatches();
    m_client->albums[wxS("id0")].covers.push_back(Picture(40, 40));
    m_client->succeedAfterStop = true;
    m_client->duringRead = [&] { press(m_dlg->cancelButton()); };
    pressGet();
    EXPECT_FALSE(m_dlg->IsShown());
    EXPECT_EQ(0, albumRows());
    EXPECT_EQ(0, foundRows());
    EXPECT_EQ(0, m_dlg->presentGrid().GetNumberRows());
    EXPECT_EQ(0, m_dlg->controller().cache().size());
    EXPECT_EQ(*wxWHITE, coverPixel(5, 5));

    open({1, 2});
    EXPECT_EQ(2, m_dlg->presentGrid().GetNumberRows());
    EXPECT_EQ(0, albumRows());
    EXPECT_EQ(0, foundRows());
    EXPECT_FALSE(applyOn());
    EXPECT_FALSE(m_dlg->isBusy());
    EXPECT_TRUE(m_prompter.asked.empty());
}

// Apply: the fields as one edit, the covers as a second one when there are any;
// the field edit is recorded even when the user protected every field.
TEST_F(LookupController, ApplyRecordsTheFieldsAndTheCovers)
{
    const struct
    {
        const char* name;
        int covers;
        bool protectAll;
        size_t entries;
    } cases[] = {
        {"two covers", 2, false, 2},
        {"no cover", 0, false, 1},
        {"every field protected, no cover", 0, true, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        UndoHistory::Instance().clear();
        build();
        open();
        scriptThreeMatches();
        for (int i = 0; i < c.covers; ++i)
            m_client->albums[wxS("id0")].covers.push_back(Picture(20 + i, 20));
        pressGet();
        if (c.protectAll)
            m_dlg->presentGrid().SelectAll();
        std::vector<wxString> titles;
        for (int fnum = 0; fnum < 3; ++fnum)
            titles.push_back(m_changer->get(fnum, MP3FieldCode::Title));
        std::vector<size_t> coversBefore;
        for (int fnum = 0; fnum < 3; ++fnum)
            coversBefore.push_back(CoverCount(file(fnum)));

        press(m_dlg->applyButton());
        EXPECT_FALSE(m_dlg->IsShown());
        EXPECT_EQ(c.entries, UndoHistory::Instance().count());
        for (int fnum = 0; fnum < 3; ++fnum)
        {
            EXPECT_EQ(c.protectAll ? titles[size_t(fnum)] : wxString::Format(wxS("A %d"), fnum + 1),
                      m_changer->get(fnum, MP3FieldCode::Title));
            EXPECT_EQ(coversBefore[size_t(fnum)] + size_t(c.covers), CoverCount(file(fnum)));
        }
        EXPECT_EQ(0, albumRows());
        EXPECT_EQ(0, foundRows());
        EXPECT_EQ(0, m_dlg->presentGrid().GetNumberRows());
        EXPECT_EQ(0, m_dlg->controller().cache().size());

        // Undone, the files are as they were.
        for (size_t i = 0; i < c.entries; ++i)
            UndoHistory::Instance().undo();
        for (int fnum = 0; fnum < 3; ++fnum)
        {
            EXPECT_EQ(titles[size_t(fnum)], m_changer->get(fnum, MP3FieldCode::Title));
            EXPECT_EQ(coversBefore[size_t(fnum)], CoverCount(file(fnum)));
        }
    }
}

// Without a server set the choice is empty: Get says so and asks no client.
TEST_F(LookupController, GetWithoutAServerSaysItIsNotSet)
{
    build(std::vector<wxString>());
    open();
    pressGet();
    EXPECT_EQ(-1, m_dlg->serverIndex());
    EXPECT_EQ((std::vector<wxString>{wxS("Error: Could not connect to the server!\nthe server's address is not set")}),
              messages());
    EXPECT_EQ(0, albumRows());
    EXPECT_FALSE(m_dlg->isBusy());
}
