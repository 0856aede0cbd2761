/*
 * Maps each menu command id, or range of ids, to a record. A record says what the command works
 * on, holds a factory that builds its undoable command from the window's arguments, and may hold
 * an edit for a text being typed. FindFieldCommand finds a record by id range, and FieldCommandIds
 * lists every id the records cover. The factories return null when the target is read-only or
 * there is nothing to do. Clipboard and tag copies do their work at once and also return null.
 */
#include "core/FieldCommands.h"

#include "CommandIds.h"
#include "core/CommandGrid.h"
#include "core/CommandTag.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/GoUrlCommand.h"
#include "core/StringUtils.h"
#include "core/TextBudget.h"
#include "core/TextClipboard.h"

namespace
{
using Made = std::unique_ptr<Command>;
using Edited = std::optional<wxString>;

// The value written into the cells, taken literally.
Made Assign(const FieldCommandArgs& a, const wxString& value)
{
    // A read-only target makes no command, so nothing is written.
    if (a.readOnly)
        return nullptr;
    return std::make_unique<CommandAssignValue>(a.changer, a.cells, value, FilesChanger::Expand::None, a.mode);
}

// The focused text to the clipboard, then the cells emptied; nothing is emptied when
// the clipboard cannot be opened.
Made Cut(const FieldCommandArgs& a)
{
    return TextClipboard::Put(a.text) ? Assign(a, wxString()) : nullptr;
}

Made Copy(const FieldCommandArgs& a)
{
    // Copying works on read-only cells too and leaves nothing to undo.
    TextClipboard::Put(a.text);
    return nullptr;
}

// The clipboard's text into the cells.
Made Paste(const FieldCommandArgs& a)
{
    if (a.readOnly)
        return nullptr;
    const wxString text = PasteText();
    return text.empty() ? nullptr : std::make_unique<CommandPasteValue>(a.changer, a.cells, text, a.mode);
}

Made Delete(const FieldCommandArgs& a)
{
    return Assign(a, wxString());
}

Edited CutText(const wxString& text, bool readOnly)
{
    // The text is put on the clipboard first, even when it is read-only; the edited text is
    // emptied only if that put succeeds and the text may be written.
    if (!TextClipboard::Put(text) || readOnly)
        return std::nullopt;
    return wxString();
}

Edited CopyText(const wxString& text, bool)
{
    TextClipboard::Put(text);
    return std::nullopt;
}

Edited PasteInto(const wxString&, bool readOnly)
{
    if (readOnly)
        return std::nullopt;
    const wxString text = PasteText();
    if (text.empty())
        return std::nullopt;
    // Returning the clipboard text replaces the whole edited text with it.
    return text;
}

Edited DeleteText(const wxString&, bool readOnly)
{
    if (readOnly)
        return std::nullopt;
    // An empty string, unlike nullopt, means the text becomes empty.
    return wxString();
}

// A case or space command over the cells, and the same change of an edited text.
template <class CellCommand>
Made OnCells(const FieldCommandArgs& a)
{
    if (a.readOnly)
        return nullptr;
    return std::make_unique<CellCommand>(a.changer, a.cells, a.mode);
}

// The change function is a template argument, so each table entry gets its own instance that still
// fits the plain TextEdit pointer type.
template <wxString (*Change)(const wxString&)>
Edited Changed(const wxString& text, bool readOnly)
{
    // An empty text is left as it is, with no change function run.
    if (readOnly || text.empty())
        return std::nullopt;
    return Change(text);
}

// Nothing to read again in the general view; a charset without a converter changes
// nothing.
Made ReadAgain(const FieldCommandArgs& a)
{
    if (a.readOnly || a.mode == CommonTag)
        return nullptr;
    auto command = std::make_unique<CommandEncoding>(a.changer, a.cells, a.charset, a.mode);
    // The command is checked before it is returned, so one that cannot work never reaches the
    // caller.
    if (!command->isOk())
        return nullptr;
    return command;
}

Made CutTag(const FieldCommandArgs& a)
{
    return std::make_unique<CommandTagCut>(a.changer, a.files);
}

// The focused file's tags into the tag clipboard.
Made CopyTag(const FieldCommandArgs& a)
{
    // The lambda captures the arguments by reference; it runs only inside the foreachFnum call
    // below.
    FnumFn copy([&a](int fnum) {
        // A number with no file is skipped.
        if (const MP3File* file = a.changer.file(fnum))
            CopyTagToClipboard(*file);
    });
    a.files->foreachFnum(copy);
    return nullptr;
}

Made PasteTag(const FieldCommandArgs& a)
{
    return std::make_unique<CommandTagPaste>(a.changer, a.files);
}

Made DeleteTag(const FieldCommandArgs& a)
{
    // ID_Menu_DeleteAllTags uses the common view, ID_Menu_DeleteId3v1Tag the ID3v1 tag, and any
    // other id in the record's range, such as ID_Menu_DeleteId3v2Tag, the ID3v2 tag.
    const TagMode mode = a.id == ID_Menu_DeleteAllTags ? CommonTag : a.id == ID_Menu_DeleteId3v1Tag ? Id3v1Tag : Id3v2Tag;
    return std::make_unique<CommandTagDelete>(a.changer, a.files, mode);
}

Made GoToAddress(const FieldCommandArgs& a)
{
    return std::make_unique<GoUrlCommand>(a.text);
}

using T = FieldTarget;

// A record matches ids from first to last inclusive, and the table is searched in order. If ranges
// overlapped, the earlier record would win. The encoding record and the delete-tag record each
// cover a run of consecutive ids.
const FieldCommand kCommands[] = {
    {ID_Menu_Cut, ID_Menu_Cut, T::FocusedCell, &Cut, &CutText, false},
    {ID_Menu_Copy, ID_Menu_Copy, T::FocusedCell, &Copy, &CopyText, false},
    {ID_Menu_Paste, ID_Menu_Paste, T::Cells, &Paste, &PasteInto, false},
    {ID_Menu_Delete, ID_Menu_Delete, T::Cells, &Delete, &DeleteText, false},
    {ID_Menu_Upper, ID_Menu_Upper, T::Cells, &OnCells<CommandUpper>, &Changed<UpperCase>, false},
    {ID_Menu_Lower, ID_Menu_Lower, T::Cells, &OnCells<CommandLower>, &Changed<LowerCase>, false},
    {ID_Menu_CapitalizeFirst, ID_Menu_CapitalizeFirst, T::Cells, &OnCells<CommandCapitalized>,
     &Changed<CapitalizeFirst>, false},
    {ID_Menu_CapitalizeWords, ID_Menu_CapitalizeWords, T::Cells, &OnCells<CommandAllCapitalized>,
     &Changed<CapitalizeWords>, false},
    {ID_Menu_TrimStart, ID_Menu_TrimStart, T::Cells, &OnCells<CommandRemoveLeftSpaces>,
     &Changed<RemoveLeadingWhiteSpace>, false},
    {ID_Menu_TrimEnd, ID_Menu_TrimEnd, T::Cells, &OnCells<CommandRemoveRightSpaces>,
     &Changed<RemoveTrailingWhiteSpace>, false},
    {ID_Menu_SpacesToUnderscores, ID_Menu_SpacesToUnderscores, T::Cells, &OnCells<CommandReplaceSpaces>,
     &Changed<SpacesToUnderscores>, false},
    {ID_Menu_UnderscoresToSpaces, ID_Menu_UnderscoresToSpaces, T::Cells, &OnCells<CommandReplaceUnderscores>,
     &Changed<UnderscoresToSpaces>, false},
    {ID_Menu_ChangeEnc_Min, ID_Menu_ChangeEnc_Max, T::Cells, &ReadAgain, nullptr, true},
    {ID_Menu_CutTag, ID_Menu_CutTag, T::FocusedFile, &CutTag, nullptr, false},
    {ID_Menu_CopyTag, ID_Menu_CopyTag, T::FocusedFile, &CopyTag, nullptr, false},
    {ID_Menu_PasteTag, ID_Menu_PasteTag, T::Files, &PasteTag, nullptr, false},
    {ID_Menu_DeleteAllTags, ID_Menu_DeleteId3v2Tag, T::Files, &DeleteTag, nullptr, false},
    {ID_Menu_GoByUrl, ID_Menu_GoByUrl, T::Address, &GoToAddress, nullptr, false},
};
} // namespace

const FieldCommand* FindFieldCommand(int id)
{
    // A linear scan that returns the first record whose range holds the id.
    for (const FieldCommand& command : kCommands)
        if (id >= command.first && id <= command.last)
            return &command;
    return nullptr;
}

std::vector<int> FieldCommandIds()
{
    std::vector<int> ids;
    // Each range is expanded id by id, so a record whose first id is greater than its last adds
    // nothing.
    for (const FieldCommand& command : kCommands)
        for (int id = command.first; id <= command.last; ++id)
            ids.push_back(id);
    return ids;
}
