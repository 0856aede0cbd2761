/*
 * Keeps per-grid column widths and an autosize flag in the config under keys built from the grid's
 * name: read at construction, written back at destruction. Widths live in ColumnsManager's header
 * items; the methods move them between those items and the grid by visible column index, bounded
 * by both the visible count and the grid's column count.
 */
#include "grid/WidthManager.h"

#include <vector>
#include <wx/grid.h>

#include "core/ConfigEx.h"
#include "grid/ColumnsManager.h"
#include "shell/GridAutosize.h"

namespace
{
wxString AutosizeKey(const wxString& name)
{
    return wxS("/FT/autosize/") + name;
}

wxString WidthsKey(const wxString& name)
{
    return wxS("/FT/header/") + name;
}
} // namespace

WidthManager::WidthManager(wxGrid* grid, ColumnsManager& colMgr, const wxString& name)
    : m_grid(grid), m_colMgr(colMgr), m_name(name)
{
    if (ConfigEx::Exists())
        ConfigEx::Get().readBool(AutosizeKey(m_name), m_autosize);
    readWidths();
}

WidthManager::~WidthManager()
{
    if (!ConfigEx::Exists())
        return;
    std::vector<int> widths;
    // Every column is written, hidden ones too, in column order, matching the count readWidths
    // accepts.
    for (int i = 0; i < m_colMgr.colCount(); ++i)
        widths.push_back(m_colMgr.col(i).first.width);
    ConfigEx::Get().writeBool(AutosizeKey(m_name), m_autosize);
    ConfigEx::Get().writeIntList(widths, WidthsKey(m_name));
}

void WidthManager::readWidths()
{
    const int count = m_colMgr.colCount();
    std::vector<int> stored;
    // A stored list of another length is refused: after a column is added, every column falls back
    // to its default width.
    bool accepted = ConfigEx::Exists() &&
                    ConfigEx::Get().readIntList(static_cast<unsigned>(count), WidthsKey(m_name), stored) &&
                    static_cast<int>(stored.size()) == count;
    for (int w : stored)
        if (static_cast<unsigned>(w) > 10000u) // refuses negative widths too
            accepted = false;

    for (int i = 0; i < count; ++i)
    {
        FTColHeaderItem& item = m_colMgr.col(i).first;
        if (!accepted)
            item.width = item.defaultWidth;
        else if (item.code != MP3FieldCode::Marker)
            item.width = stored[i];
    }
}

void WidthManager::fitSize()
{
    wxASSERT_MSG(m_grid, wxS("m_grid"));
    if (!m_grid)
        return;
    // Autosize wins over stored widths; the columns are measured again instead.
    if (m_autosize)
    {
        setAutosize(true);
        return;
    }
    for (int v = 0; v < m_colMgr.visCount() && v < m_grid->GetNumberCols(); ++v)
        m_grid->SetColSize(v, m_colMgr.visCol(v).first.width);
}

void WidthManager::setAutosize(bool on)
{
    m_autosize = on;
    if (!on || !m_grid)
        return;
    for (int v = 0; v < m_colMgr.visCount() && v < m_grid->GetNumberCols(); ++v)
    {
        AutoSizeColumnSampled(*m_grid, v);
        // The measured width goes back into the item so the destructor saves it.
        m_colMgr.visCol(v).first.width = m_grid->GetColSize(v);
    }
}

void WidthManager::sizeByDefault()
{
    if (!m_grid)
        return;
    for (int v = 0; v < m_colMgr.visCount() && v < m_grid->GetNumberCols(); ++v)
    {
        FTColHeaderItem& item = m_colMgr.visCol(v).first;
        m_grid->SetColSize(v, item.defaultWidth);
        // The grid's resulting size is kept rather than the default itself.
        item.width = m_grid->GetColSize(v);
    }
}

void WidthManager::applyWidth(int visIndex)
{
    if (!m_grid || visIndex < 0 || visIndex >= m_grid->GetNumberCols())
        return;
    if (m_autosize)
        AutoSizeColumnSampled(*m_grid, visIndex);
    else
        m_grid->SetColSize(visIndex, m_colMgr.visCol(visIndex).first.width);
}

void WidthManager::takeWidth(int visIndex)
{
    if (!m_grid || visIndex < 0 || visIndex >= m_colMgr.visCount() || visIndex >= m_grid->GetNumberCols())
        return;
    // Copies the grid's current width into the item so a later fitSize or the destructor uses it.
    m_colMgr.visCol(visIndex).first.width = m_grid->GetColSize(visIndex);
}
