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
    bool cut = false;
    const wxString name = RenamedName(changer, fnum, task, -1, kPreviewValueLimit, &cut);
    if (name.empty())
        return DisplayText(changer, fnum, MP3FieldCode::Filename);
    // A length option within the limit cut the name before any value was cut: the
    // name is whole. Otherwise it goes on past what a file name can hold.
    const bool whole = !cut || (task.m_maxLength > 0 && size_t(task.m_maxLength) <= kPreviewValueLimit);
    return whole ? name : name + wxS("...");
}

std::vector<PreviewRow> PreviewRows(const FilesChanger& changer, int fnum, const wxString& pattern, TagMode mode)
{
    std::vector<PreviewRow> rows;
    for (MP3FieldCode code : GetUniquePatternFieldsNoFilename(pattern))
    {
        if (rows.size() == 3)
            break;
        rows.emplace_back(code.name() + wxS(":"), OneLineDisplayText(changer, fnum, code, mode, kPreviewValueLimit));
    }
    return rows;
}
