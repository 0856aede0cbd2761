#pragma once

#include "panels/fields/FieldTables.h"
#include "panels/fields/PropertyGridEx.h"
#include "shell/LongTextEntry.h"

// A field grid: one row per tag field, grouped under category rows, built from a
// field table. Each field row carries its field ("MP3Code"), whether it must not
// be edited ("ReadOnly") and, where a subclass sets it, whether its shown value
// came from Unicode text ("isUnicode"); category rows carry nothing. The owner
// restores the layout after building and saves it before destruction.
class PropertyGridMor : public PropertyGridFix
{
public:
    PropertyGridMor(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxPG_DEFAULT_STYLE,
                    const wxString& name = wxASCII_STR(wxPropertyGridNameStr));

    // Appends the table's rows (categories, the genre row, text rows), gives
    // every field row its empty state and fits the splitter to the labels.
    void build(const FieldTable& table);
    // The splitter at the widest label plus 30 pixels, as a drag would put it. The
    // toolkit fits only a grid wider than its labels: a grid narrower than that (a
    // docked pane before the frame has its size) fits again once it is wider, unless a
    // drag or a stored layout placed the splitter meanwhile.
    void fitSplitter();

    // Every field row to its empty state.
    virtual void clearValues() = 0;
    // The layout (selection, expanded categories, scroll and splitter positions)
    // under a settings key, and back; without a stored text nothing changes.
    virtual void saveState(const wxString& key);
    virtual void restoreState(const wxString& key);
    // One row for a table row.
    virtual void addFieldProperty(const FieldTableRow& row) = 0;
    virtual void addGenreProperty(const FieldTableRow& row) = 0;

    // Every field row disabled (true) or enabled.
    void disableAll(bool disable);

    static int getMP3Code(const wxPGProperty* row);
    static void setMP3Code(wxPGProperty* row, int code);
    static bool isReadOnly(const wxPGProperty* row) { return IsReadOnlyRow(row); }
    static void setReadOnly(wxPGProperty* row, bool readOnly);
    static bool isUnicode(const wxPGProperty* row);
    static void setUnicode(wxPGProperty* row, bool unicode);

    // The row of a field (the first with that code), or null.
    wxPGProperty* rowOf(int code) const;
    // What a paste into the row's text editor must pass; nothing by default.
    virtual PasteCheck editorPasteCheck(const wxPGProperty*) const { return nullptr; }

protected:
    // The genre row: an editable list of the genre names in alphabetical order.
    static wxPGProperty* MakeGenreProperty(const FieldTableRow& row);
    // The genre names of that list.
    static wxPGChoices GenreChoices();
    // The attributes of a table row, and the read-only look.
    static void setRowAttributes(wxPGProperty* property, const FieldTableRow& row);
    // Puts the splitter at a position as a drag of the user would.
    void setSplitterAsUser(int pos);

private:
    void onSize(wxSizeEvent& event);

    // Where the splitter was put last (fitted, restored or dragged); 0 for nowhere.
    int m_splitter = 0;
    // The last fit was squeezed by the grid's width.
    bool m_fitPending = false;
};

// In a panel of an ID3v1 and an ID3v2 field grid: the ID3v1 grid shown for Id3v1Tag,
// else the ID3v2 grid, and the panel laid out once.
void ShowGridOfMode(wxWindow* panel, PropertyGridMor* v1, PropertyGridMor* v2, TagMode mode);
