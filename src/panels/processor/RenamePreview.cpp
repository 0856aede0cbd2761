#include "panels/processor/RenamePreview.h"

#include "core/CommandTask.h"
#include "core/DisplayText.h"
#include "core/Placeholders.h"

std::unique_ptr<TaskRename> MakeRenameTask(TagMode mode, const wxString& pattern, const RenameOptions& options)
{
    auto task = std::make_unique<TaskRename>(mode);
    task->add(MP3FieldCode::Filename, pattern);
    task->m_case = options.caseMode;
    if (options.spacesToUnderscores)
        task->m_replace = wxS(" _");
    task->m_maxLength = options.maxLength;
    task->m_requiredFields = options.required;
    return task;
}

wxString PreviewName(const FilesChanger& changer, int fnum, const TaskRename& task)
{
    const wxString name = RenamedName(changer, fnum, task, -1);
    return name.empty() ? DisplayText(changer, fnum, MP3FieldCode::Filename) : name;
}

std::vector<PreviewRow> PreviewRows(const FilesChanger& changer, int fnum, const wxString& pattern, TagMode mode)
{
    std::vector<PreviewRow> rows;
    for (MP3FieldCode code : GetUniquePatternFieldsNoFilename(pattern))
    {
        if (rows.size() == 3)
            break;
        rows.emplace_back(code.name() + wxS(":"), OneLineText(DisplayText(changer, fnum, code, mode), 1000));
    }
    return rows;
}
