/*
 * Decodes one UTF-8 character with the second-byte range chosen by the lead byte, which keeps out
 * overlong forms, surrogates and values above U+10FFFF. Example: E2 82 AC gives 0x02, then 0x82,
 * then 0x20AC, and 3 is returned.
 */
#include "core/Utf8Step.h"

size_t Utf8Step(const unsigned char* p, size_t n, bool more, char32_t& c)
{
    const unsigned char lead = p[0];
    if (lead < 0x80)
    {
        c = lead;
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80; // the bounds of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    if (length != 0)
    {
        // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four.
        char32_t value = lead & (0x7F >> length);
        size_t i = 1;
        for (; i < length && i < n; ++i)
        {
            const unsigned char next = p[i];
            // Only the second byte has the narrowed range; every later byte must be 0x80 to 0xBF.
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
                break;
            value = (value << 6) | (next & 0x3F);
        }
        if (i == length)
        {
            c = value;
            return length;
        }
        // The bytes ran out before a bad byte did. With more input to come, 0 asks for more;
        // otherwise the cut-short character counts as invalid.
        if (i == n && more)
            return 0;
    }
    c = kNotUtf8;
    return 1;
}
