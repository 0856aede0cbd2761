#include "PanelsFixture.h"

#include "core/ConfigEx.h"

namespace
{
class Notebook : public PanelsFixture
{
};
} // namespace

TEST_F(Notebook, PagesAndTheirCaptions)
{
    wxAuiNotebook* book = m_tools->m_notebook;
    ASSERT_EQ(4u, book->GetPageCount());
    EXPECT_EQ(wxS("Processor"), book->GetName());
    const wxString captions[] = {wxS("Tag"), wxS("Editor"), wxS("Rename files"), wxS("Tags by filenames")};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(captions[i], book->GetPageText(i));
    EXPECT_EQ(0, m_tools->selectedPage());
}

TEST_F(Notebook, StoredPage)
{
    const struct
    {
        const wchar_t* stored; // null: no key
        int page;
    } cases[] = {{L"-1", 0}, {L"4", 0}, {L"x", 0}, {nullptr, 0}, {L"3", 3}, {L"2", 2}};
    for (const auto& c : cases)
    {
        destroy();
        if (c.stored)
            ConfigEx::Get().writeString(wxS("/Main/fp/active"), c.stored);
        else
            ConfigEx::Get().deleteEntry(wxS("/Main/fp/active"));
        m_settings->reopen();
        build();
        EXPECT_EQ(c.page, m_tools->selectedPage()) << (c.stored ? wxString(c.stored) : wxString(wxS("none")));
    }
}

// After the first start only the page in front is built: another page is built when
// it is first shown, and shows the file current by then, or when its apply runs.
TEST_F(Notebook, PagesBehindAreBuiltWhenFirstShownOrApplied)
{
    rebuild();
    ASSERT_EQ(0, m_tools->selectedPage());
    for (int n : {1, 2, 3})
        EXPECT_TRUE(m_tools->page(n)->GetChildren().empty()) << n;
    makeCurrent(0);
    m_tools->showPage(6017);
    ASSERT_TRUE(SettleUntil([&] { return !m_tools->page(2)->GetChildren().empty(); }));
    EXPECT_TRUE(SettleUntil([&] { return preview().result() == wxS("Ann_Lee_-_First_Song.mp3"); }))
        << preview().result();
    EXPECT_TRUE(m_tools->page(1)->GetChildren().empty());
    EXPECT_TRUE(m_tools->page(3)->GetChildren().empty());
    // "%A - %T" over names without " - ": the fill runs and changes nothing.
    EXPECT_TRUE(m_tools->applyFillTag());
    EXPECT_FALSE(m_tools->page(3)->GetChildren().empty());
    EXPECT_EQ(wxS("First Song"), m_core->changer().file(0)->getField(MP3FieldCode::Title));
}

TEST_F(Notebook, ThePageShownAtTheEndIsWritten)
{
    m_tools->showPage(6018);
    EXPECT_EQ(3, m_tools->selectedPage());
    destroy();
    long page = -1;
    ASSERT_TRUE(ConfigEx::Get().readLong(wxS("/Main/fp/active"), page));
    EXPECT_EQ(3, page);
}

TEST_F(Notebook, PagesKeepTheirNumbersInAnyTabOrder)
{
    wxAuiNotebook* book = m_tools->m_notebook;
    wxWindow* renamePage = m_tools->page(2);
    // The rename page moved to the front.
    book->RemovePage(2);
    book->InsertPage(0, renamePage, wxS("Rename files"));
    settle();
    m_tools->showPage(6015);
    EXPECT_EQ(0, m_tools->selectedPage());
    m_tools->showPage(6017);
    EXPECT_EQ(2, m_tools->selectedPage());
    EXPECT_EQ(renamePage, book->GetPage(size_t(book->GetSelection())));

    // Apply reaches the rename page there too.
    makeCurrent(0);
    rename().patternBox()->ChangeValue(wxS("%T"));
    rename().spacesCheck()->SetValue(false);
    EXPECT_TRUE(m_tools->applyRename());
    EXPECT_EQ(wxS("First Song.mp3"), name(0));
    EXPECT_FALSE(m_tools->applyEditor());
    // "%A - %T" over names without " - ": the fill runs and changes nothing.
    EXPECT_TRUE(m_tools->applyFillTag());
    EXPECT_EQ(wxS("First Song"), m_core->changer().file(0)->getField(MP3FieldCode::Title));
}

TEST_F(Notebook, EditCommandWithoutFocusDoesNothing)
{
    makeCurrent(0);
    m_frame->SetFocus();
    settle();
    wxCommandEvent copy(wxEVT_MENU, wxID_PASTE);
    m_tools->processEditEvent(copy);
    EXPECT_EQ(wxS("01.mp3"), name(0));
    EXPECT_EQ(0u, UndoHistory::Instance().count());
}
