/*
 * Holds the preview's file, pattern, mode and options and turns them into rows. It does so by
 * building the task Apply would build and passing it to FillPreviewRows. Each entry point clears
 * or skips while no file is set (m_fnum below zero).
 */
#include "panels/processor/FillTagResultExampleCtrl.h"

#include "core/DisplayText.h"
#include "core/Task.h"
#include "panels/processor/FillPreview.h"

FillTagResultExampleCtrl::FillTagResultExampleCtrl(wxWindow* parent, const FilesChanger& changer)
    : ResultExampleWindow(parent), m_changer(changer)
{
}

void FillTagResultExampleCtrl::update(const wxString& pattern)
{
    m_pattern = pattern;
    if (m_fnum < 0)
    {
        clear();
        return;
    }
    showRows();
}

void FillTagResultExampleCtrl::applyOptions()
{
    if (m_fnum >= 0)
        showRows();
}

void FillTagResultExampleCtrl::refresh()
{
    if (m_fnum < 0)
    {
        clear();
        return;
    }
    setResult(DisplayText(m_changer, m_fnum, MP3FieldCode::Filename, m_tagMode));
    showRows();
}

void FillTagResultExampleCtrl::showRows()
{
    // The task Apply would build; the only-blank option does not count here.
    ++m_recomputations;
    ResultExampleWindow::showRows(FillPreviewRows(m_changer, m_fnum, *MakeFillTask(m_tagMode, m_pattern, m_options)));
}
