/*
 * Writes ID3v2 tag fields into a fixed caller buffer. Each fixed-size write first asks reserve
 * with its full byte count, held as 64-bit so a large text cannot wrap, and writes nothing if that
 * does not fit. writeBytes is the only writer that instead writes a truncated prefix. Text sizes
 * come from getUtf16Len and getUtf16ListSize, which run the same Utf16Units conversion as the
 * writers, so the reserved count matches the bytes written.
 */
#include "tag/Id3TagDataOutputStream.h"

#include "tag/Text8bit.h"

#include <cstring>

namespace
{
const wxUint32 Replacement = 0xFFFD;

// The UTF-16 code units of one character; lone surrogates and values beyond
// U+10FFFF are written as U+FFFD.
unsigned Utf16Units(wxUint32 cp, uint16_t out[2])
{
    // Invalid input is replaced by U+FFFD, so every character still takes at least one unit and
    // sizes stay predictable.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = Replacement;
    if (cp < 0x10000)
    {
        out[0] = static_cast<uint16_t>(cp);
        return 1;
    }
    // For U+1F600 the subtraction leaves 0xF600, giving D800 + 0x3D = D83D and DC00 + 0x200 =
    // DE00.
    cp -= 0x10000;
    out[0] = static_cast<uint16_t>(0xD800 + (cp >> 10));
    out[1] = static_cast<uint16_t>(0xDC00 + (cp & 0x3FF));
    return 2;
}
} // namespace

bool Id3TagDataOutputStream::reserve(uint64_t n)
{
    // A failed reserve also sets lastWrite to 0, so each writer can return straight after it.
    if (n > bytesLeft())
    {
        m_lastWrite = 0;
        return false;
    }
    return true;
}

void Id3TagDataOutputStream::writeByte(uint8_t value)
{
    if (!reserve(1))
        return;
    m_data[m_pos++] = value;
    m_lastWrite = 1;
}

uint32_t Id3TagDataOutputStream::writeBytes(const void* src, uint32_t n)
{
    const uint32_t count = n < bytesLeft() ? n : bytesLeft();
    if (count)
        std::memcpy(m_data + m_pos, src, count);
    m_pos += count;
    m_lastWrite = count;
    return count;
}

void Id3TagDataOutputStream::writeCounter(const wxString& text)
{
    if (!reserve(4))
        return;
    long long v = 0;
    // The accepted range is -2147483648 to 4294967295. Negatives wrap to two's complement, so "-1"
    // writes FF FF FF FF. Unparsable or out-of-range text writes 0 rather than failing.
    if (!ParseInt64(text, v) || v < INT32_MIN || v > UINT32_MAX)
        v = 0;
    const uint32_t u = static_cast<uint32_t>(v);
    uint8_t* p = m_data + m_pos;
    p[0] = static_cast<uint8_t>(u >> 24);
    p[1] = static_cast<uint8_t>(u >> 16);
    p[2] = static_cast<uint8_t>(u >> 8);
    p[3] = static_cast<uint8_t>(u);
    m_pos += 4;
    m_lastWrite = 4;
}

void Id3TagDataOutputStream::writeUtf16(const wxString& text)
{
    // The count is two bytes of mark plus two per unit. The loop below writes exactly that many
    // because it uses the same Utf16Units.
    const uint64_t n = 2 + 2 * uint64_t(getUtf16Len(text));
    if (!reserve(n))
        return;
    uint8_t* p = m_data + m_pos;
    *p++ = 0xFF;
    *p++ = 0xFE;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        uint16_t u[2];
        const unsigned k = Utf16Units(static_cast<wxUint32>((*it).GetValue()), u);
        for (unsigned j = 0; j < k; ++j)
        {
            *p++ = static_cast<uint8_t>(u[j]);
            *p++ = static_cast<uint8_t>(u[j] >> 8);
        }
    }
    m_pos += static_cast<uint32_t>(n);
    m_lastWrite = static_cast<uint32_t>(n);
}

void Id3TagDataOutputStream::writeUtf16List(const wxString& text)
{
    const uint64_t n = getUtf16ListSize(text);
    if (!reserve(n))
        return;
    uint8_t* p = m_data + m_pos;
    *p++ = 0xFF;
    *p++ = 0xFE;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUint32 c = static_cast<wxUint32>((*it).GetValue());
        // Each U+0000 costs four bytes, as getUtf16ListSize counts it. "a\0b" writes FF FE 61 00
        // 00 00 FF FE 62 00, ten bytes.
        if (c == 0)
        {
            // The next value starts with its own byte-order mark.
            *p++ = 0;
            *p++ = 0;
            *p++ = 0xFF;
            *p++ = 0xFE;
            continue;
        }
        uint16_t u[2];
        const unsigned k = Utf16Units(c, u);
        for (unsigned j = 0; j < k; ++j)
        {
            *p++ = static_cast<uint8_t>(u[j]);
            *p++ = static_cast<uint8_t>(u[j] >> 8);
        }
    }
    m_pos += static_cast<uint32_t>(n);
    m_lastWrite = static_cast<uint32_t>(n);
}

void Id3TagDataOutputStream::writeUtf16NT(const wxString& text)
{
    // Reserving the total first means writeUtf16 cannot fail here and the terminator stays in
    // bounds. lastWrite is then set to the total.
    const uint64_t n = 4 + 2 * uint64_t(getUtf16Len(text));
    if (!reserve(n))
        return;
    writeUtf16(text);
    m_data[m_pos++] = 0;
    m_data[m_pos++] = 0;
    m_lastWrite = static_cast<uint32_t>(n);
}

void Id3TagDataOutputStream::writeLatin1(const wxString& text)
{
    const uint64_t n = text.length();
    if (!reserve(n))
        return;
    uint8_t* p = m_data + m_pos;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUint32 c = static_cast<wxUint32>((*it).GetValue());
        // A zero would end the text early; a character beyond ISO-8859-1 has no byte.
        *p++ = c == 0 ? 0x20 : c > 0xFF ? '?' : static_cast<uint8_t>(c);
    }
    m_pos += static_cast<uint32_t>(n);
    m_lastWrite = static_cast<uint32_t>(n);
}

void Id3TagDataOutputStream::writeLatin1NT(const wxString& text)
{
    // The full size including the terminator is checked before writeLatin1 runs, so the zero byte
    // always fits.
    const uint64_t n = uint64_t(text.length()) + 1;
    if (!reserve(n))
        return;
    writeLatin1(text);
    m_data[m_pos++] = 0;
    m_lastWrite = static_cast<uint32_t>(n);
}

uint32_t Id3TagDataOutputStream::getAsciiStringNTLen(const wxString& text)
{
    // This matches what writeLatin1NT writes: one byte per character plus the terminator.
    return static_cast<uint32_t>(text.length()) + 1;
}

uint64_t Id3TagDataOutputStream::getUtf16ListSize(const wxString& text)
{
    uint64_t n = 2;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        uint16_t u[2];
        const wxUint32 c = static_cast<wxUint32>((*it).GetValue());
        n += c == 0 ? 4 : 2 * Utf16Units(c, u);
    }
    return n;
}

uint32_t Id3TagDataOutputStream::getUtf16Len(const wxString& text)
{
    uint32_t n = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        uint16_t u[2];
        n += Utf16Units(static_cast<wxUint32>((*it).GetValue()), u);
    }
    return n;
}
