/*
 * Owns the records of both column sets, the two FTColumnHeaderBase sets built on them, and the
 * columns dialog, and wires their signals together. A header-menu toggle is mirrored in the
 * dialog, and a dialog "&Ok" is applied to the sets. Each set's sort and column signals are
 * re-emitted from here, and the tag mode picks the active set.
 */
#include "grid/FTColumnHeader.h"

#include <wx/grid.h>

#include "grid/ColumnsDialog.h"
#include "grid/FTColumnHeaderBase.h"
#include "grid/FTGridCellEditors.h"
#include "tag/CurrentTagMode.h"

// The record vectors are members declared before the sets, so they are built first and their views
// stay valid while the sets live.
FTColumnHeader::FTColumnHeader(wxWindow* parent) : m_v1Records(Id3v1ColumnTable()), m_v2Records(GeneralColumnTable())
{
    const FTColHeaderStaticArray v1 = ViewOf(m_v1Records);
    const FTColHeaderStaticArray v2 = ViewOf(m_v2Records);
    m_v1 = std::make_unique<FTColumnHeaderBase>(wxS("v1"), v1, EditorFactories(v1));
    m_v2 = std::make_unique<FTColumnHeaderBase>(wxS("v2"), v2, EditorFactories(v2));

    CurrentTagMode* current = CurrentTagMode::Instance();
    m_tagMode = current->mode();
    m_dialog = new ColumnsDialog(parent, m_tagMode, v1, v2);
    setTagMode(m_tagMode);

    ColumnsDialog* dlg = m_dialog.get();
    m_connections.emplace_back(current->changed.connect([this](TagMode mode) { setTagMode(mode); }));
    for (FTColumnHeaderBase* set : {m_v1.get(), m_v2.get()})
        m_connections.emplace_back(set->customizeRequested.connect([this] { showColumnsDialog(); }));
    m_connections.emplace_back(
        m_v1->columnToggled.connect([dlg](const wxString& t, bool s) { dlg->onColumnShown(t, s, Id3v1Tag); }));
    m_connections.emplace_back(
        m_v2->columnToggled.connect([dlg](const wxString& t, bool s) { dlg->onColumnShown(t, s, Id3v2Tag); }));
    FTColumnHeaderBase* v1Set = m_v1.get();
    FTColumnHeaderBase* v2Set = m_v2.get();
    m_connections.emplace_back(
        dlg->m_v1Shown.connect([v1Set](const wxString& t, bool s) { v1Set->onDialogToggle(t, s); }));
    m_connections.emplace_back(
        dlg->m_v2Shown.connect([v2Set](const wxString& t, bool s) { v2Set->onDialogToggle(t, s); }));
    for (FTColumnHeaderBase* set : {v1Set, v2Set})
    {
        m_connections.emplace_back(set->sortRequested.connect([this](MP3FieldCode code, bool up) { sortRequested(code, up); }));
        m_connections.emplace_back(set->columnsChanged.connect([this] { columnsChanged(); }));
        m_connections.emplace_back(set->noColumnsChanged.connect([this](bool none) { noColumnsChanged(none); }));
    }
}

// Connections go first, so no slot runs into a half-destroyed part. The dialog is deleted only if
// it still exists, then the sets go, each ColumnsManager saving its visible order.
FTColumnHeader::~FTColumnHeader()
{
    m_connections.clear();
    if (m_dialog)
        delete m_dialog.get();
    m_v2.reset();
    m_v1.reset();
}

void FTColumnHeader::setTagMode(TagMode mode)
{
    m_tagMode = mode;
    // Both sets keep their grids and menus; only the active flag decides which one applies dialog
    // changes to its grid.
    m_active = mode == Id3v1Tag ? m_v1.get() : m_v2.get();
    m_v1->m_active = m_active == m_v1.get();
    m_v2->m_active = m_active == m_v2.get();
    if (m_dialog)
        m_dialog->setTagMode(mode);
}

int FTColumnHeader::showColumnsDialog()
{
    return m_dialog ? m_dialog->ShowModal() : wxID_CANCEL;
}

void FTColumnHeader::onColSize(wxGridSizeEvent& event)
{
    if (m_active && m_active->widthManager())
        m_active->widthManager()->takeWidth(event.GetRowOrCol());
}
