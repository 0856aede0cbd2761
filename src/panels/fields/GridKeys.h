#pragma once

// What a field grid does with a key pressed on it or on one of its in-place
// editors. The decision depends on the key and the grid's state only, so it is
// a plain function; PropertyGridEx carries it out.

struct GridKeyInput
{
    int code = 0; // the toolkit's key code (WXK_...)
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;
    // The key came from an editor control, not from the grid itself.
    bool fromEditor = false;
    // The keyboard focus is in the selected row's editor.
    bool editorFocused = false;
    bool hasSelection = false;
    // The selected row must not be edited (its "ReadOnly" attribute).
    bool rowReadOnly = false;
    // The selected row is a category row.
    bool rowCategory = false;
    bool frozen = false;
    // The selected row's editor has a button beside its control.
    bool rowHasButton = false;
    // Insert and keypad Insert press that button too (the batch editor's grids).
    bool insertPressesButton = false;
};

enum class GridKeyAction
{
    Ignore,        // frozen grid: neither handled nor passed on
    Toolkit,       // the toolkit's own key-to-action steps decide
    PassOn,        // skipped: the focused control or the window chain handles it
    Nothing,       // consumed without effect
    TabNext,       // the Tab steps moving forward
    TabPrev,       // the Tab steps moving backward
    CommitEdit,    // leave the editor, committing its value
    StartEdit,     // focus the selected row's editor and select its text
    SelectAllText, // all text of the editor's text control
    CopyRow,       // the row's value text to the clipboard
    CutRow,        // copy, then empty the row unless it is read-only
    PasteRow,      // the clipboard's text, when not empty, becomes the value
    EmptyRow,      // the row's value becomes the empty text
    SelectFirst,   // first property row, quietly
    SelectLast,    // last property row, quietly
    PressButton,   // a click on the row's editor button
    StayInEditor,  // the editor's own handling only; the focus stays in it
};

GridKeyAction DecideGridKey(const GridKeyInput& key);
