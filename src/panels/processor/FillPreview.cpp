#include "panels/processor/FillPreview.h"

#include "Singleton.h"
#include "core/CommandTask.h"
#include "core/DisplayText.h"
#include "core/FilesChanger.h"
#include "core/Placeholders.h"
#include "tag/CurrentEncoding.h"

namespace
{
// The view a value written in `mode` is read back from: the general view writes the
// ID3v2 half in Unicode (and what the view encoding can hold into ID3v1) and reads
// the ID3v2 half first.
TagMode ReadBackMode(TagMode mode)
{
    return mode == CommonTag ? Id3v2Tag : mode;
}
} // namespace

std::unique_ptr<TaskFillTag> MakeFillTask(TagMode mode, const wxString& pattern, const FillOptions& options)
{
    auto task = std::make_unique<TaskFillTag>(mode);
    task->add(MP3FieldCode::Filename, pattern);
    task->m_case = options.caseMode;
    if (options.underscoresToSpaces)
        task->m_replace = wxS("_ ");
    task->m_onlyBlank = options.onlyBlank;
    return task;
}

std::vector<PreviewRow> FillPreviewRows(const FilesChanger& changer, int fnum, const TaskFillTag& task)
{
    std::vector<PreviewRow> rows;
    if (task.count() != 1)
        return rows;
    const std::vector<TaskChange> items =
        FillTagItems(changer, fnum, task, *CompiledPattern(task.text(0)), false);
    const CurrentEncoding& encoding = Singleton<CurrentEncoding>::Instance();
    for (const TaskChange& item : items)
    {
        if (rows.size() == 3)
            break;
        wxString value = item.text;
        if (IsEightBitCell(*changer.file(fnum), item.code, ReadBackMode(task.m_tagMode)))
            value = encoding.decode(encoding.encode(value));
        rows.emplace_back(item.code.name() + wxS(":"), value);
    }
    return rows;
}
