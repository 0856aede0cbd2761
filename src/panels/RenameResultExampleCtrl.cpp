/*
 * Previews what renaming file m_fnum with the current pattern would give. update stores the
 * pattern and shows both the resulting name and the preview rows, or clears the example when
 * m_fnum is negative. applyOptions recomputes only the name, from the case, space-replacement and
 * length-limit options, each time they change.
 */
#include "panels/RenameResultExampleCtrl.h"

#include "core/Task.h"
#include "panels/RenamePreview.h"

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
    // The task Apply would build, without required fields: they decide only whether
    // Apply renames.
    TaskRename task(m_tagMode);
    task.add(MP3FieldCode::Filename, m_pattern);
    task.m_case = m_case;
    if (m_replaceSpaces)
        task.m_replace = wxS(" _");
    if (m_limitLength)
        task.m_maxLength = m_maxLength;
    ++m_recomputations;
    setResult(PreviewName(m_changer, m_fnum, task));
}
