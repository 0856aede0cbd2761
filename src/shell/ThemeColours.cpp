#include "shell/ThemeColours.h"

#include <cmath>
#include <wx/settings.h>

namespace
{
// On the light default theme: the stripe (240, 240, 240) and the hint's grey near
// (142, 142, 142) over white, as the program has drawn them there.
constexpr double kStripeShade = 0.06;
constexpr double kHintShade = 0.45;

unsigned char Towards(unsigned char from, unsigned char to, double part)
{
    return static_cast<unsigned char>(std::lround(from + part * (double(to) - from)));
}
} // namespace

wxColour ListBackgroundColour()
{
    return wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX);
}

wxColour ListTextColour()
{
    return wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
}

wxColour ListShade(double towardsText)
{
    const wxColour back = ListBackgroundColour();
    const wxColour text = ListTextColour();
    return wxColour(Towards(back.Red(), text.Red(), towardsText), Towards(back.Green(), text.Green(), towardsText),
                    Towards(back.Blue(), text.Blue(), towardsText));
}

wxColour StripeColour()
{
    return ListShade(kStripeShade);
}

wxColour HintTextColour()
{
    return ListShade(kHintShade);
}
