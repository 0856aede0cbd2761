/*
 * Implements the task commands that apply a tool-panel task to each file of a selection, and the
 * free functions the rename and fill previews share with them. execute walks the selection through
 * OnceFnumFunctor, which calls operator() per file. saveState records the fields about to change;
 * for rename and fill it also computes the new values and keeps them pending. applyTaskToRow then
 * writes those values with setValid and Expand::None, and redo recomputes them for each recorded
 * file. TaskSource supplies field values in the task's tag mode, and PatternValue with
 * ValidAndTransformed turns a pattern into a field's final text.
 */
#include "core/CommandTask.h"

#include <utility>
#include <wx/debug.h>

#include "core/DisplayText.h"
#include "core/FileFailures.h"
#include "core/Placeholders.h"
#include "core/Prompter.h"
#include "core/StringUtils.h"
#include "core/TextBudget.h"
#include "tag/FieldService.h"
#include "tag/MP3File.h"

namespace
{
// A file's fields in a tag mode as the user reads them: ID3v1 bytes decoded in
// the view encoding, so that expanded text is Unicode and setValid encodes it
// once for the tag it lands in. Fields the ID3v1 tag does not have read empty
// in that mode. Read before the file is changed, it stands for the file copy.
class TaskSource final : public PatternSource
{
public:
    // m_id3v1Only is true when the mode resolves to the same tag as ID3v1 mode, so fields outside
    // ID3v1 then read empty.
    TaskSource(const FilesChanger& changer, int fnum, TagMode mode, size_t limit = wxString::npos)
        : m_changer(changer), m_fnum(fnum), m_mode(mode), m_limit(limit)
    {
        const MP3File& file = *changer.file(fnum);
        m_id3v1Only = file.chooseTag(mode) == file.chooseTag(Id3v1Tag);
    }

    // Values longer than the limit come cut to it (cut() tells).
    wxString getField(MP3FieldCode code) const override
    {
        // Non-tag codes such as Filename pass through even in ID3v1-only mode.
        if (m_id3v1Only && code.isTagCode() && !code.isId3v1Code())
            return wxString();
        // The length check uses the raw tag field; with the default limit npos no value is ever
        // cut.
        if (m_changer.file(m_fnum)->getTagField(code, m_mode).length() <= m_limit)
            return ShownValue(m_changer, m_fnum, code, m_mode);
        // m_cut is mutable because getField is const, and it stays true once any field was cut.
        m_cut = true;
        return ShownValue(m_changer, m_fnum, code, m_mode, m_limit);
    }
    bool isFieldToWriteInUnicode(MP3FieldCode) const override { return true; }
    bool cut() const { return m_cut; }

private:
    const FilesChanger& m_changer;
    int m_fnum;
    TagMode m_mode;
    size_t m_limit;
    bool m_id3v1Only = false;
    mutable bool m_cut = false;
};

// Validation, then transformation, for the fields that have them. False when
// validation rejects the text (a year without digits): nothing is written then.
bool ValidAndTransformed(MP3FieldCode code, wxString& text)
{
    // Empty text and codes outside 0..PaymentUrl skip validation and count as valid, so an empty
    // value still clears its field.
    if (text.empty() || code < 0 || code > MP3FieldCode::PaymentUrl)
        return true;
    const wxString valid = ValidateField(code)(text);
    // Validation signals rejection with an empty result.
    if (valid.empty())
        return false;
    text = TransformField(code)(valid);
    return true;
}

// The pattern expanded against the source for the field ("%#" the row, nothing
// when negative), then validated and transformed for it; empty when the pattern
// or its expansion is empty. False when validation rejects the expanded text.
bool PatternValue(const PatternSource& source, int row, MP3FieldCode code, const wxString& pattern, wxString& value)
{
    // An empty pattern is not expanded; the empty value still passes ValidAndTransformed, which
    // accepts it.
    value = pattern.empty() ? wxString() : ExpandPattern(pattern, source, row);
    return ValidAndTransformed(code, value);
}
} // namespace

wxString RenamedName(const FilesChanger& changer, int fnum, const TaskRename& task, int row, size_t valueLimit,
                     bool* cut, MP3FieldCode* blank)
{
    // Only a task with exactly one pattern can produce a name.
    if (task.count() != 1)
        return wxString();
    for (MP3FieldCode code : task.m_requiredFields)
        if (TaskSource(changer, fnum, task.m_tagMode, 1).getField(code).empty())
        {
            // blank gets the first empty field in m_requiredFields order.
            if (blank)
                *blank = code;
            return wxString();
        }
    const TaskSource source(changer, fnum, task.m_tagMode, valueLimit);
    wxString name;
    const bool valid = PatternValue(source, row, MP3FieldCode::Filename, task.text(0), name);
    // cut is reported even when the name then comes out invalid or empty.
    if (cut)
        *cut = source.cut();
    if (!valid || name.empty())
        return wxString();
    // The order is replace pair, then truncation to m_maxLength (0 means no limit), then case.
    name = ApplyReplacePair(name, task.m_replace);
    if (task.m_maxLength != 0)
        name = TruncateFileName(name, task.m_maxLength);
    return ChangeCase(name, task.m_case);
}

std::vector<TaskChange> FillTagItems(const FilesChanger& changer, int fnum, const TaskFillTag& task,
                                     const PatternMatcher& matcher, bool onlyBlank, size_t* keptFilled)
{
    std::vector<TaskChange> out;
    if (task.count() != 1)
        return out;
    const TaskSource source(changer, fnum, task.m_tagMode);
    wxArrayString values;
    // A file name that does not match the pattern yields no changes at all.
    if (!matcher.match(StripMp3Extension(source.getField(MP3FieldCode::Filename)), values))
        return out;
    std::vector<TaskChange> matched;
    BuildFillTagItems(matcher.codes(), values, matched);
    for (TaskChange& item : matched)
    {
        // The existing value is read in the task's tag mode; each skipped field adds one to
        // keptFilled.
        if (onlyBlank && !source.getField(item.code).empty())
        {
            if (keptFilled)
                ++*keptFilled;
            continue;
        }
        // A rejected value is dropped without being counted in keptFilled.
        if (!ValidAndTransformed(item.code, item.text))
            continue;
        item.text = ApplyReplacePair(item.text, task.m_replace);
        item.text = ChangeCase(item.text, task.m_case);
        out.push_back(std::move(item));
    }
    return out;
}

// CommandTask

CommandTask::CommandTask(FilesChanger& changer, std::shared_ptr<TaskEditor> task, SelFnums* sel)
    : CommandGrid(changer, nullptr), m_sel(sel), m_task(std::move(task))
{
    wxASSERT_MSG(m_task, wxS("m_task"));
}

CommandTask::~CommandTask() = default;

bool CommandTask::execute()
{
    // m_sel serves the first execute only; a second call asserts and returns true having done
    // nothing.
    wxCHECK_MSG(m_sel, true, wxS("m_sel"));
    OnceFnumFunctor once(*this);
    m_sel->foreachFnum(once);
    // Cleared so redo never touches the selection after execute.
    m_sel = nullptr;
    return true;
}

void CommandTask::operator()(int fnum)
{
    // saveState runs before the write so the recorded values are the file's stored values before
    // the task.
    saveState(fnum);
    if (applyTaskToRow(fnum))
        m_changer.fileChanged(fnum);
}

void CommandTask::redo()
{
    // Only recorded files are redone; a rename file left out during execute has no state and is
    // skipped.
    for (const FileState& s : m_state)
        if (applyTaskToRow(s.fnum()))
            m_changer.fileChanged(s.fnum());
}

int64_t CommandTask::ownMemSize() const
{
    return CommandGrid::ownMemSize() + 20 + m_task->memSize();
}

FileState CommandTask::emptySnapshot(int fnum) const
{
    FileState s(fnum);
    // The modified flag is kept so that undo can clear it again on a file that was unmodified
    // before the task.
    s.setWasModified(m_changer.isModified(fnum));
    return s;
}

bool CommandTask::taskValue(int fnum, const PatternSource& source, MP3FieldCode code, const wxString& pattern,
                            wxString& value) const
{
    // Row number is fnum + 1, so fnum 0 expands "%#" to 1.
    return PatternValue(source, fnum + 1, code, pattern, value);
}

// CommandTaskEditor

CommandTaskEditor::CommandTaskEditor(FilesChanger& changer, std::unique_ptr<TaskEditor> task, SelFnums* sel)
    : CommandTask(changer, std::shared_ptr<TaskEditor>(std::move(task)), sel)
{
}

void CommandTaskEditor::saveState(int fnum)
{
    FileState s = emptySnapshot(fnum);
    // Every field a change targets is recorded, even if its value is later rejected.
    for (const TaskChange& c : task().changes())
        s.saveField(m_changer, c.code, m_mode);
    m_state.add(s);
}

bool CommandTaskEditor::applyTaskToRow(int fnum)
{
    const std::vector<TaskChange>& changes = task().changes();
    if (changes.empty())
        return false;
    // Every value first, from the file as it is: a change never sees another's result.
    const TaskSource source(m_changer, fnum, task().m_tagMode);
    std::vector<wxString> values(changes.size());
    std::vector<bool> valid(changes.size());
    for (size_t i = 0; i < changes.size(); ++i)
        valid[i] = taskValue(fnum, source, changes[i].code, changes[i].text, values[i]);
    for (size_t i = 0; i < changes.size(); ++i)
        if (valid[i])
            m_changer.setValid(m_mode, values[i], fnum, changes[i].code, FilesChanger::Expand::None);
    // True for any non-empty change list, so fileChanged fires even when every value was rejected.
    return true;
}

// CommandTaskRename

CommandTaskRename::CommandTaskRename(FilesChanger& changer, std::unique_ptr<TaskRename> task, SelFnums* sel)
    : CommandTask(changer, std::shared_ptr<TaskEditor>(std::move(task)), sel),
      m_rename(static_cast<const TaskRename&>(this->task()))
{
    wxASSERT_MSG(m_rename.count() == 1, wxS("m_task->count() == 1"));
}

bool CommandTaskRename::execute()
{
    // The base walk fills m_leftOut through saveState; the message below lists those files
    // afterwards.
    CommandTask::execute();
    if (!m_leftOut.empty() && Prompter::Exists())
        Prompter::Instance().message(
            FileListMessage(wxString::Format(wxS("%s %s not renamed:"), GroupedNumber(int64_t(m_leftOut.size())),
                                             m_leftOut.size() == 1 ? wxS("file was") : wxS("files were")),
                            m_leftOut),
            wxS("Rename files"), Prompter::Icon::Information);
    // Emptied and shrunk so a command kept in the history does not hold the list.
    m_leftOut.clear();
    m_leftOut.shrink_to_fit();
    return true;
}

void CommandTaskRename::saveState(int fnum)
{
    // The name is computed once here and reused by applyTaskToRow for the same fnum.
    m_pendingFnum = fnum;
    // Marker stays when no required field was blank, which tells the two reasons in the message
    // apart.
    MP3FieldCode blank = MP3FieldCode::Marker;
    m_pendingName = RenamedName(m_changer, fnum, m_rename, fnum + 1, wxString::npos, nullptr, &blank);
    if (m_pendingName.empty())
    {
        m_leftOut.push_back(ShownName(m_changer.file(fnum)->getField(MP3FieldCode::Filename)) + wxS(": ") +
                            (blank != MP3FieldCode::Marker
                                 ? wxString::Format(wxS("its %s field is blank"), blank.name())
                                 : wxString(wxS("the pattern gives it no name"))));
        // A left-out file is not recorded, so undo and redo leave it alone.
        return;
    }
    FileState s(fnum, 1);
    s.saveField(m_changer, MP3FieldCode::Filename, m_mode);
    m_state.add(s);
}

bool CommandTaskRename::applyTaskToRow(int fnum)
{
    // On redo nothing is pending, so the name is recomputed from the file as it is now.
    const wxString name = m_pendingFnum == fnum ? m_pendingName : RenamedName(m_changer, fnum, m_rename, fnum + 1);
    // The pending slot is cleared after each use so it cannot be picked up for another file.
    m_pendingFnum = -1;
    m_pendingName.clear();
    // An empty name would be written as an empty Filename field, which no save
    // can carry out: the file keeps its name.
    if (name.empty())
        return false;
    m_changer.setValid(m_mode, name, fnum, MP3FieldCode::Filename, FilesChanger::Expand::None);
    return true;
}

// CommandTaskFillTag

CommandTaskFillTag::CommandTaskFillTag(FilesChanger& changer, std::unique_ptr<TaskFillTag> task, SelFnums* sel)
    : CommandTask(changer, std::shared_ptr<TaskEditor>(std::move(task)), sel),
      m_fill(static_cast<const TaskFillTag&>(this->task()))
{
    wxASSERT_MSG(m_fill.count() == 1, wxS("m_task->count() == 1"));
    // The pattern is compiled once for all files; any count other than 1 falls back to an empty
    // pattern.
    m_matcher = std::make_unique<PatternMatcher>(m_fill.count() == 1 ? m_fill.text(0) : wxString());
}

CommandTaskFillTag::~CommandTaskFillTag() = default;

std::vector<TaskChange> CommandTaskFillTag::items(int fnum) const
{
    return FillTagItems(m_changer, fnum, m_fill, *m_matcher, m_fill.m_onlyBlank);
}

bool CommandTaskFillTag::execute()
{
    CommandTask::execute();
    // Shown only when no file got a value and at least one value was skipped because its field was
    // filled.
    if (!m_wrote && m_keptFilled != 0 && Prompter::Exists())
        Prompter::Instance().message(
            wxS("Nothing was changed: every field the file names give already has a value, and \"Overwrite only "
                "blank fields\" is on. Turn it off to write over those values."),
            wxS("Tags by filenames"), Prompter::Icon::Information);
    return true;
}

void CommandTaskFillTag::saveState(int fnum)
{
    m_pendingFnum = fnum;
    // m_keptFilled adds up over the whole walk; items() on redo passes no counter.
    m_pendingItems = FillTagItems(m_changer, fnum, m_fill, *m_matcher, m_fill.m_onlyBlank, &m_keptFilled);
    m_wrote = m_wrote || !m_pendingItems.empty();
    // A non-matching file is still recorded, with no fields.
    FileState s = emptySnapshot(fnum);
    for (const TaskChange& item : m_pendingItems)
        s.saveField(m_changer, item.code, m_mode);
    m_state.add(s);
}

bool CommandTaskFillTag::applyTaskToRow(int fnum)
{
    // The pending items are moved rather than recomputed; redo goes through items().
    std::vector<TaskChange> list = m_pendingFnum == fnum ? std::move(m_pendingItems) : items(fnum);
    m_pendingFnum = -1;
    m_pendingItems.clear();
    for (const TaskChange& item : list)
        m_changer.setValid(m_mode, item.text, fnum, item.code, FilesChanger::Expand::None);
    // fileChanged fires only when at least one item was written.
    return !list.empty();
}
