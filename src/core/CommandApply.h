#pragma once

#include "core/Command.h"

class ToolNotebook;

// Runs the apply of the tool page in front; the tag pane and unknown pages do nothing.
class CommandApply final : public CommandWithoutUndo
{
public:
    explicit CommandApply(ToolNotebook& tools) : m_tools(tools) {}
    // Always true, whatever the page's apply returned.
    bool execute() override;

private:
    ToolNotebook& m_tools;
};

// Brings one tool page to the front; always true.
class CommandShowToolPage : public CommandWithoutUndo
{
public:
    bool execute() override;

protected:
    CommandShowToolPage(ToolNotebook& tools, int commandId) : m_tools(tools), m_commandId(commandId) {}

private:
    ToolNotebook& m_tools;
    int m_commandId;
};

// The batch tag editor's page.
class CommandShowEditorWindow final : public CommandShowToolPage
{
public:
    explicit CommandShowEditorWindow(ToolNotebook& tools);
};

// The rename page.
class CommandShowRenameWindow final : public CommandShowToolPage
{
public:
    explicit CommandShowRenameWindow(ToolNotebook& tools);
};

// The tags-from-file-names page.
class CommandShowFillTagWindow final : public CommandShowToolPage
{
public:
    explicit CommandShowFillTagWindow(ToolNotebook& tools);
};
