/*
 * Gives the installed prompter, and lets a PrompterScope install one for its lifetime and put back
 * the one before it, or none.
 */
#include "core/Prompter.h"

#include <wx/debug.h>

Prompter& Prompter::Instance()
{
    wxASSERT_MSG(s_instance, wxS("s_instance"));
    return *s_instance;
}

PrompterScope::PrompterScope(Prompter& prompter) : m_previous(Prompter::Exists() ? &Prompter::Instance() : nullptr)
{
    Prompter::Install(&prompter);
}

PrompterScope::~PrompterScope()
{
    Prompter::Install(m_previous);
}
