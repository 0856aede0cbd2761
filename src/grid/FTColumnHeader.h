#pragma once

#include <boost/signals2.hpp>
#include <memory>
#include <vector>
#include <wx/weakref.h>

#include "grid/FTColHeaderItem.h"
#include "tag/MP3FieldCode.h"

class wxWindow;
class wxGridSizeEvent;
class ColumnsDialog;
class FTColumnHeaderBase;

// The files grid's two column sets: "v1" in the ID3v1 tag mode and "v2" in every
// other mode. Follows CurrentTagMode, embeds the columns dialog and keeps it and the
// sets' header menus in step, and passes the active set's signals on.
class FTColumnHeader
{
public:
    explicit FTColumnHeader(wxWindow* parent);
    ~FTColumnHeader();
    FTColumnHeader(const FTColumnHeader&) = delete;
    FTColumnHeader& operator=(const FTColumnHeader&) = delete;

    boost::signals2::signal<void(MP3FieldCode, bool)> sortRequested;
    boost::signals2::signal<void()> columnsChanged;
    boost::signals2::signal<void(bool)> noColumnsChanged;

    // Slot of CurrentTagMode: makes the set of the mode active and turns the dialog's page.
    void setTagMode(TagMode mode);
    // Shows the columns dialog modally; changes reach the sets through its signals.
    int showColumnsDialog();
    // The grid's column-resized event (bound by the grid): the active set records the
    // new width of that column.
    void onColSize(wxGridSizeEvent& event);

    FTColumnHeaderBase* v1() const { return m_v1.get(); }
    FTColumnHeaderBase* v2() const { return m_v2.get(); }
    ColumnsDialog* dialog() const { return m_dialog.get(); }
    TagMode tagMode() const { return m_tagMode; }

    // The set the grid shows.
    FTColumnHeaderBase* m_active = nullptr;

private:
    std::vector<FTColHeaderItem> m_v1Records;
    std::vector<FTColHeaderItem> m_v2Records;
    std::unique_ptr<FTColumnHeaderBase> m_v1;
    std::unique_ptr<FTColumnHeaderBase> m_v2;
    TagMode m_tagMode = CommonTag;
    wxWeakRef<ColumnsDialog> m_dialog;
    std::vector<boost::signals2::scoped_connection> m_connections;
};
