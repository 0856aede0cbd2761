#include "grid/CellKeyRules.h"

namespace
{
constexpr int Backspace = 8;

bool OneModifier(bool ctrl, bool alt)
{
    return ctrl != alt;
}

// Printable without regard to the locale: no C0 or C1 control character, no DEL,
// no UTF-16 surrogate and nothing beyond Unicode.
bool IsPrintable(int ch)
{
    return ch >= 0x20 && !(ch >= 0x7F && ch <= 0x9F) && !(ch >= 0xD800 && ch <= 0xDFFF) && ch <= 0x10FFFF;
}
} // namespace

bool TextKeyAccepted(int ch, int /*keyCode*/, bool ctrl, bool alt)
{
    if (OneModifier(ctrl, alt))
        return false;
    return ch == Backspace || IsPrintable(ch);
}

bool FilenameKeyAccepted(int ch, int keyCode, bool ctrl, bool alt)
{
    if (OneModifier(ctrl, alt))
        return false;
    if (ch == Backspace || keyCode == Backspace)
        return true;
    return ch > 31 || keyCode > 31;
}
