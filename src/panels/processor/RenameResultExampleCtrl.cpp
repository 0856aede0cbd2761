#include "panels/processor/RenameResultExampleCtrl.h"

#include "core/Task.h"

RenameResultExampleCtrl::RenameResultExampleCtrl(wxWindow* parent, const FilesChanger& changer)
    : ResultExampleWindow(parent), m_changer(changer)
{
}

void RenameResultExampleCtrl::update(const wxString& pattern)
{
    m_pattern = pattern;
    if (m_fnum < 0)
    {
        clear();
        return;
    }
    showName();
    showRows(PreviewRows(m_changer, m_fnum, m_pattern, m_tagMode));
}

void RenameResultExampleCtrl::applyOptions()
{
    if (m_fnum >= 0)
        showName();
}

void RenameResultExampleCtrl::showName()
{
    // The task Apply would build: a file with an empty required field shows its name.
    ++m_recomputations;
    setResult(PreviewName(m_changer, m_fnum, *MakeRenameTask(m_tagMode, m_pattern, m_options)));
}
