#pragma once

#include "core/Command.h"

class wxAboutDialogInfo;

// Fills the toolkit's about information: name, version, description and the
// program's 48-pixel icon.
void FillAboutDialogInfo(wxAboutDialogInfo& info);

// Shows the toolkit's about box, without parent; always true.
class CommandAbout final : public CommandWithoutUndo
{
public:
    bool execute() override;
};
