/*
 * Computes the rename preview's name and up to three field rows for one file, without any window.
 */
#include "panels/RenamePreview.h"

#include "core/CommandTask.h"
#include "core/DisplayText.h"
#include "core/Placeholders.h"

wxString PreviewName(const FilesChanger& changer, int fnum, const TaskRename& task)
{
    const wxString name = RenamedName(changer, fnum, task, -1);
    // An empty renamed name shows the present file name.
    return name.empty() ? DisplayText(changer, fnum, MP3FieldCode::Filename) : name;
}

std::vector<PreviewRow> PreviewRows(const FilesChanger& changer, int fnum, const wxString& pattern, TagMode mode)
{
    std::vector<PreviewRow> rows;
    for (MP3FieldCode code : GetUniquePatternFieldsNoFilename(pattern))
    {
        // The loop stops at three rows, however many fields the pattern uses.
        if (rows.size() == 3)
            break;
        rows.emplace_back(code.name() + wxS(":"), DisplayText(changer, fnum, code, mode));
    }
    return rows;
}
