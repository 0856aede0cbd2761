#pragma once

// The tool panels' notebook as the apply and page commands see it. Pages: 0 the
// tag pane, 1 the batch tag editor, 2 rename files, 3 tags from file names.
class ToolNotebook
{
public:
    enum Page { TagPane = 0, Editor = 1, Rename = 2, FillTag = 3 };

    // The selected page's index.
    virtual int selectedPage() const = 0;
    // Brings the page of a command id to the front (the tag, editor and rename pages' items).
    virtual void showPage(int commandId) = 0;
    // Each page's apply: builds its task and runs it; false when nothing was done.
    virtual bool applyEditor() = 0;
    virtual bool applyRename() = 0;
    virtual bool applyFillTag() = 0;

protected:
    ~ToolNotebook() = default;
};
