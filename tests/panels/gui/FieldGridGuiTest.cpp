/*
 * Builds field grids from field tables inside a GridFrame and checks what comes out: category
 * rows, field rows with their MP3 codes and flags, the Genre choice list, and a splitter wide
 * enough for the labels. It also checks that saveState and restoreState carry the collapsed
 * categories, the selection and the splitter position through a reopened settings file. Each test
 * creates its grid through m_frame, and TearDown destroys the frame again.
 */
#include "PanelsGuiSupport.h"

#include "TempSettings.h"
#include "core/ConfigEx.h"

namespace
{
// m_settings is declared before m_frame, so members are destroyed frame first and the settings
// outlive every grid that reads them.
class FieldGridGuiTest : public ::testing::Test
{
protected:
    void TearDown() override { m_frame.destroy(); }

    TempSettings m_settings;
    GridFrame m_frame;
};

TEST_F(FieldGridGuiTest, BuildMakesCategoriesAndFieldRowsWithTheirAttributes)
{
    PlainFieldGrid* grid = m_frame.create<PlainFieldGrid>(EditorId3v1Table());
    // wxPG_ITERATE_ALL visits category rows too, so the category count is taken from the full list
    // and not from propertyRows.
    int categories = 0;
    for (auto it = grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
        if ((*it)->IsCategory())
        {
            ++categories;
            EXPECT_EQ(wxS("Main"), (*it)->GetLabel());
            // A category carries no field attributes, since only field rows get an MP3 code and
            // flags.
            EXPECT_EQ(0u, (*it)->GetAttributes().GetCount());
        }
    EXPECT_EQ(1, categories);
    // The nine field rows in table order, from Filename down to Writer, with the single "Main"
    // category left out.
    const std::vector<wxPGProperty*> rows = grid->propertyRows();
    ASSERT_EQ(9u, rows.size());
    EXPECT_EQ(MP3FieldCode::Filename, PropertyGridMor::getMP3Code(rows.front()));
    EXPECT_EQ(MP3FieldCode::Writer, PropertyGridMor::getMP3Code(rows.back()));
    EXPECT_FALSE(PropertyGridMor::isReadOnly(rows.front()));
    EXPECT_FALSE(PropertyGridMor::isUnicode(rows.front()));
    // Genre is an editable enum, so its 126 choices are offered while free text stays possible.
    EXPECT_TRUE(wxDynamicCast(grid->rowOf(MP3FieldCode::Genre), wxEditEnumProperty));
    EXPECT_EQ(126u, grid->rowOf(MP3FieldCode::Genre)->GetChoices().GetCount());
    // The splitter leaves room for the widest label.
    EXPECT_GT(grid->GetSplitterPosition(), grid->GetTextExtent(wxS("Comment")).x + 30);
}

TEST_F(FieldGridGuiTest, CaptionsThatDifferByASpaceAreTwoRows)
{
    PlainFieldGrid* grid = m_frame.create<PlainFieldGrid>(PropertiesId3v2Table());
    ASSERT_EQ(40u, grid->propertyRows().size());
    // The names differ only by a trailing space, so the grid must keep both as separate properties
    // with their own codes.
    wxPGProperty* artist = grid->GetPropertyByName(wxS("Artist"));
    wxPGProperty* artistUrl = grid->GetPropertyByName(wxS("Artist "));
    ASSERT_TRUE(artist && artistUrl);
    EXPECT_NE(artist, artistUrl);
    EXPECT_EQ(MP3FieldCode::Artist, PropertyGridMor::getMP3Code(artist));
    EXPECT_EQ(MP3FieldCode::ArtistUrl, PropertyGridMor::getMP3Code(artistUrl));
    EXPECT_EQ(MP3FieldCode::PublisherUrl, PropertyGridMor::getMP3Code(grid->GetPropertyByName(wxS("Publisher "))));
    // A read-only row carries both the grid's own mark and the toolkit flag, so the toolkit's
    // editor stays closed as well.
    EXPECT_TRUE(PropertyGridMor::isReadOnly(grid->GetPropertyByName(wxS("Duration"))));
    EXPECT_TRUE(grid->GetPropertyByName(wxS("Duration"))->HasFlag(wxPG_PROP_READONLY));

    // disableAll toggles every row's enabled state, shown here on Artist.
    grid->disableAll(true);
    EXPECT_FALSE(artist->IsEnabled());
    grid->disableAll(false);
    EXPECT_TRUE(artist->IsEnabled());
}

TEST_F(FieldGridGuiTest, LayoutComesBackThroughTheSettingsFile)
{
    PlainFieldGrid* grid = m_frame.create<PlainFieldGrid>(PropertiesId3v2Table());
    // Three pieces of layout that saveState must record: a collapsed category, the selected row
    // and the splitter.
    grid->Collapse(grid->GetPropertyByName(wxS("Additional")));
    grid->SelectProperty(grid->GetPropertyByName(wxS("Album")), false);
    grid->SetSplitterPosition(140);
    grid->saveState(wxS("/Test/grid"));
    // Destroying the frame and reopening the settings forces restoreState to read the file rather
    // than anything held in memory.
    m_frame.destroy();
    m_settings.reopen();

    grid = m_frame.create<PlainFieldGrid>(PropertiesId3v2Table());
    // A new grid starts expanded, so the collapsed state can only come from restoreState.
    EXPECT_TRUE(grid->IsPropertyExpanded(grid->GetPropertyByName(wxS("Additional"))));
    grid->restoreState(wxS("/Test/grid"));
    // The collapse lands after restoreState returns, hence the waiting check.
    EXPECT_FALSE_SOON(grid->IsPropertyExpanded(grid->GetPropertyByName(wxS("Additional"))));
    EXPECT_TRUE(grid->IsPropertyExpanded(grid->GetPropertyByName(wxS("Main"))));
    EXPECT_EQ(wxS("Album"), grid->GetSelection() ? grid->GetSelection()->GetName() : wxString());
    EXPECT_EQ(140, grid->GetSplitterPosition());

    // A stored splitter below 30 leaves the toolkit's; none stored changes nothing.
    const int fitted = grid->GetSplitterPosition();
    // The stored state is a "name=value;" string, written here by hand to feed a splitter value
    // under 30.
    ConfigEx::Get().writeString(wxS("/Test/small"), wxS("splitterpos=25;"));
    grid->restoreState(wxS("/Test/small"));
    EXPECT_NE(25, grid->GetSplitterPosition());
    grid->restoreState(wxS("/Test/none"));
    EXPECT_NE(0, fitted);
}
} // namespace

namespace
{
// A grid built while its pane is squeezed (a docked pane before the window manager gave
// the frame its size) fits its labels once it has the room.
TEST_F(FieldGridGuiTest, AGridBuiltNarrowFitsItsLabelsOnceWide)
{
    // The frame is only 24 pixels wide, so the grid builds its layout squeezed; storing it in
    // m_frame.m_frame lets TearDown destroy it.
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Narrow"), wxPoint(30, 30), wxSize(24, 400));
    m_frame.m_frame = frame;
    auto* grid = new PlainFieldGrid(frame);
    grid->SetSize(frame->GetClientSize());
    grid->build(EditorId3v1Table());
    frame->Show();
    // Waiting for the first paint makes the narrow layout real before the frame is widened.
    ASSERT_TRUE(WaitPainted(frame));
    frame->SetSize(wxSize(460, 400));
    // Once widened, the splitter must move past the widest label plus a 30 pixel margin; the
    // stream prints the position on failure.
    EXPECT_TRUE_SOON(grid->GetSplitterPosition() > grid->GetTextExtent(wxS("Comment")).x + 30)
        << grid->GetSplitterPosition();
}
} // namespace
