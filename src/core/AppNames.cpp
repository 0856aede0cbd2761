/*
 * Both functions return fixed literals, building a new string on every call.
 */
#include "core/AppNames.h"

wxString GetCompanyName()
{
    return wxS("Lumivox Project");
}

wxString GetProductName()
{
    return wxS("Lumivox");
}
