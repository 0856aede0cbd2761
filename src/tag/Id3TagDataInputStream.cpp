/*
 * Decodes ID3v2 tag bytes held in memory. Every read method clamps its request to the bytes left,
 * advances the position and records the count in m_lastRead, which callers check to tell a failed
 * read from a zero value. Text reads hand their bytes to Decode or AppendDecoded, which pick the
 * Latin-1, UTF-16 or strict UTF-8 decoder by encoding byte and push code points through an
 * Appender into the result string. removeUnsynchronisation rewrites the whole buffer in place and
 * rewinds to byte 0, so it has to run before any read of the affected bytes.
 */
#include "tag/Id3TagDataInputStream.h"

#include "tag/ByteOrder.h"
#include "tag/Text8bit.h"

#include <cstring>

namespace
{
const wxUint32 Replacement = 0xFFFD;

// Characters gathered in a small buffer and appended to a text in blocks: one
// character at a time costs the string a check and a cache reset each.
class Appender
{
public:
    explicit Appender(wxString& s) : m_s(s) {}
    // The destructor flushes whatever is still buffered, so the target string is complete only
    // once the Appender goes out of scope. Each decoder below keeps its Appender local for that
    // reason.
    ~Appender() { flush(); }
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    void operator()(wxUint32 cp)
    {
        if (m_n == Size)
            flush();
        m_buf[m_n++] = static_cast<wchar_t>(cp);
    }

private:
    void flush()
    {
        if (m_n)
            m_s.append(m_buf, m_n);
        m_n = 0;
    }

    static constexpr size_t Size = 128;
    wxString& m_s;
    wchar_t m_buf[Size];
    size_t m_n = 0;
};

// UTF-16 code units appended to `s`; a lone surrogate becomes U+FFFD and an odd
// last byte is ignored.
void AppendUtf16(wxString& s, const uint8_t* p, uint32_t n, bool bigEndian)
{
    Appender put(s);
    // Halving drops an odd last byte.
    const uint32_t units = n / 2;
    auto unit = [&](uint32_t i) -> wxUint32 {
        const uint8_t a = p[2 * i], b = p[2 * i + 1];
        return bigEndian ? (wxUint32(a) << 8 | b) : (wxUint32(b) << 8 | a);
    };
    for (uint32_t i = 0; i < units; ++i)
    {
        const wxUint32 u = unit(i);
        // A high surrogate pairs only with a following low one. D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = U+1F600, and both units are consumed.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units)
        {
            const wxUint32 lo = unit(i + 1);
            if (lo >= 0xDC00 && lo <= 0xDFFF)
            {
                put(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        // Any unit still in D800-DFFF is unpaired and becomes U+FFFD. That includes a high
        // surrogate that is the last unit.
        put((u >= 0xD800 && u <= 0xDFFF) ? Replacement : u);
    }
}

// Strict UTF-8 appended to `s`; every byte that does not begin a well-formed
// sequence gives U+FFFD.
void AppendUtf8(wxString& s, const uint8_t* p, uint32_t n)
{
    Appender put(s);
    uint32_t i = 0;
    while (i < n)
    {
        const uint8_t b = p[i];
        if (b < 0x80)
        {
            put(b);
            ++i;
            continue;
        }
        uint32_t len = 0;
        wxUint32 cp = 0;
        // lo and hi bound the second byte. E0 needs A0-BF (no overlong forms), ED needs 80-9F (no
        // surrogates), F0 needs 90-BF (no overlong forms) and F4 needs 80-8F (nothing past
        // U+10FFFF). Lead bytes C0, C1 and F5-FF keep len 0 and fail.
        uint8_t lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF)
        {
            len = 2;
            cp = b & 0x1F;
        }
        else if (b >= 0xE0 && b <= 0xEF)
        {
            len = 3;
            cp = b & 0x0F;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        }
        else if (b >= 0xF0 && b <= 0xF4)
        {
            len = 4;
            cp = b & 0x07;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        }
        // A sequence cut short by the end of the bytes fails here. For E2 82 AC, cp starts at 2,
        // becomes 0x82, then 0x20AC.
        bool ok = len != 0 && i + len <= n;
        for (uint32_t k = 1; ok && k < len; ++k)
        {
            const uint8_t c = p[i + k];
            const uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
            if (c < l || c > h)
                ok = false;
            else
                cp = (cp << 6) | (c & 0x3F);
        }
        if (ok)
        {
            put(cp);
            i += len;
        }
        else
        {
            // On failure only the lead byte is consumed, so the bytes after it are decoded again
            // on their own: E2 82 41 gives U+FFFD, U+FFFD, "A".
            put(Replacement);
            ++i;
        }
    }
}

void AppendLatin1(wxString& s, const uint8_t* p, uint32_t n)
{
    Appender put(s);
    for (uint32_t i = 0; i < n; ++i)
        put(p[i]);
}

// Text in an encoding appended to `s` (a UTF-16 text with a byte-order mark).
void AppendDecoded(wxString& s, int encoding, const uint8_t* p, uint32_t n)
{
    switch (encoding)
    {
    case Id3TagDataInputStream::Utf16Bom:
        // The first two bytes are taken as the byte-order mark and skipped. FE FF means
        // big-endian, and any other pair means little-endian. Fewer than two bytes fall back to
        // Latin-1.
        if (n < 2)
            AppendLatin1(s, p, n);
        else
            AppendUtf16(s, p + 2, n - 2, p[0] == 0xFE && p[1] == 0xFF);
        break;
    case Id3TagDataInputStream::Utf16BE:
        AppendUtf16(s, p, n, true);
        break;
    case Id3TagDataInputStream::Utf8:
        AppendUtf8(s, p, n);
        break;
    // Latin-1 and any unknown encoding byte map each byte to the code point of the same value.
    default:
        AppendLatin1(s, p, n);
        break;
    }
}

// The characters a text of `n` bytes in an encoding takes at most.
uint32_t MaxChars(int encoding, uint32_t n)
{
    // This is only a reserve hint. Every two UTF-16 bytes and every other byte yield at most one
    // character.
    return encoding == Id3TagDataInputStream::Utf16Bom || encoding == Id3TagDataInputStream::Utf16BE ? n / 2 : n;
}

wxString Decode(int encoding, const uint8_t* p, uint32_t n)
{
    wxString s;
    s.reserve(MaxChars(encoding, n));
    AppendDecoded(s, encoding, p, n);
    return s;
}

} // namespace

void Id3TagDataInputStream::skip(uint32_t n)
{
    m_lastRead = n < bytesLeft() ? n : bytesLeft();
    m_pos += m_lastRead;
}

uint8_t Id3TagDataInputStream::readByte()
{
    // At the end the result is 0 with lastRead 0, so callers must check lastRead to tell it from a
    // real zero byte.
    if (bytesLeft() == 0)
    {
        m_lastRead = 0;
        return 0;
    }
    m_lastRead = 1;
    return m_data[m_pos++];
}

uint32_t Id3TagDataInputStream::readBytes(void* dest, uint32_t n)
{
    const uint32_t count = n < bytesLeft() ? n : bytesLeft();
    if (count)
        std::memcpy(dest, m_data + m_pos, count);
    m_pos += count;
    m_lastRead = count;
    return count;
}

uint32_t Id3TagDataInputStream::readUInt32()
{
    // Short input leaves the position unchanged.
    if (bytesLeft() < 4)
    {
        m_lastRead = 0;
        return 0;
    }
    const uint8_t* p = m_data + m_pos;
    m_pos += 4;
    m_lastRead = 4;
    return LittleEndian32(p);
}

wxString Id3TagDataInputStream::readCounter(uint32_t n)
{
    const uint32_t count = n < bytesLeft() ? n : bytesLeft();
    const uint8_t* p = m_data + m_pos;
    // Fewer than four bytes (a caller's slip) read as a shorter big-endian number.
    uint32_t v = 0;
    // Only the first four bytes form the value, read big-endian. Later bytes are consumed but
    // ignored. 00 00 01 00 gives "256", and FF FF FF FF gives "-1".
    for (uint32_t i = 0; i < 4 && i < count; ++i)
        v = v << 8 | p[i];
    m_pos += count;
    m_lastRead = count;
    return FormatInt(static_cast<int32_t>(v));
}

wxString Id3TagDataInputStream::peekFrameId(uint32_t n) const
{
    const uint32_t count = n < bytesLeft() ? n : bytesLeft();
    return Latin1ToString(reinterpret_cast<const char*>(m_data + m_pos), count);
}

wxString Id3TagDataInputStream::readText(int encoding, uint32_t maximum)
{
    const uint32_t n = maximum < bytesLeft() ? maximum : bytesLeft();
    wxString s = Decode(encoding, m_data + m_pos, n);
    // At most one trailing U+0000 is dropped. The whole clamped span is consumed either way.
    if (!s.empty() && s.Last() == wxUniChar(0))
        s.RemoveLast();
    m_pos += n;
    m_lastRead = n;
    return s;
}

wxString Id3TagDataInputStream::readTextNT(int encoding, uint32_t maximum)
{
    const uint32_t n = maximum < bytesLeft() ? maximum : bytesLeft();
    const uint8_t* p = m_data + m_pos;
    if (encoding == Utf16Bom || encoding == Utf16BE)
    {
        // The terminator is looked for only at even offsets, so a zero byte inside a character is
        // never taken for it.
        for (uint32_t k = 0; k + 1 < n; k += 2)
        {
            if (p[k] != 0 || p[k + 1] != 0)
                continue;
            wxString s;
            // For Utf16Bom, a terminator at offset 0 yields an empty text. Otherwise AppendDecoded
            // strips the mark.
            if (encoding == Utf16BE || k >= 2)
            {
                s.reserve(k / 2);
                AppendDecoded(s, encoding, p, k);
            }
            // The terminator is consumed along with the text but is not part of it.
            m_pos += k + 2;
            m_lastRead = k + 2;
            return s;
        }
    }
    else
    {
        const void* z = n ? std::memchr(p, 0, n) : nullptr;
        if (z)
        {
            const uint32_t k = static_cast<uint32_t>(static_cast<const uint8_t*>(z) - p);
            wxString s = Decode(encoding, p, k);
            m_pos += k + 1;
            m_lastRead = k + 1;
            return s;
        }
    }
    // No terminator was found within the span, so nothing is consumed and lastRead is 0, marking
    // the read as failed.
    m_lastRead = 0;
    return wxString();
}

wxString Id3TagDataInputStream::readTextList(int encoding, uint32_t maximum)
{
    wxString out;
    const uint32_t n = maximum < bytesLeft() ? maximum : bytesLeft();
    // The whole span is consumed up front, whatever texts lie inside it.
    m_lastRead = n;
    if (n == 0)
        return out;
    const uint8_t* p = m_data + m_pos;
    m_pos += n;
    const bool utf16 = encoding == Utf16Bom || encoding == Utf16BE;
    const uint32_t unit = utf16 ? 2 : 1;
    bool bigEndian = encoding == Utf16BE;
    // One block for all the texts.
    out.reserve(MaxChars(encoding, n));
    for (uint32_t at = 0;;)
    {
        // The end of this text: its terminator, or the end of the bytes.
        uint32_t end = at;
        if (utf16)
            while (end + 1 < n && (p[end] != 0 || p[end + 1] != 0))
                end += 2;
        else if (const void* z = std::memchr(p + at, 0, n - at))
            end = static_cast<uint32_t>(static_cast<const uint8_t*>(z) - p);
        else
            end = n;
        if (end > n)
            end = n;
        uint32_t from = at;
        if (encoding == Utf16Bom && end - from >= 2 &&
            ((p[from] == 0xFF && p[from + 1] == 0xFE) || (p[from] == 0xFE && p[from + 1] == 0xFF)))
        {
            // bigEndian carries over to later texts that have no mark of their own.
            bigEndian = p[from] == 0xFE;
            from += 2;
        }
        // Every text after the first is preceded by U+0000, so an empty value between two
        // terminators survives. Latin-1 "a\0\0b" gives "a", "" and "b".
        if (at > 0)
            out += wxUniChar(0);
        if (utf16)
            AppendUtf16(out, p + from, end - from, bigEndian);
        else
            AppendDecoded(out, encoding, p + from, end - from);
        at = end + unit;
        // Stopping once at reaches n drops a terminator at the very end. "a\0b\0" gives only "a"
        // and "b".
        if (at >= n)
            break;
    }
    return out;
}

void Id3TagDataInputStream::removeUnsynchronisation()
{
    uint32_t out = 0;
    uint8_t prev = 0;
    // This walks the whole buffer from byte 0, whatever the position, and compacts into the same
    // buffer. out never gets ahead of in.
    for (uint32_t in = 0; in < m_size; ++in)
    {
        const uint8_t b = m_data[in];
        // prev is the byte just read even when it is dropped. So FF 00 00 becomes FF 00: only the
        // first zero follows FF.
        const bool drop = b == 0 && prev == 0xFF;
        prev = b;
        if (!drop)
            m_data[out++] = b;
    }
    // The shortened size and the reset position make every later read see the decoded bytes.
    m_size = out;
    m_pos = 0;
    m_lastRead = 0;
}
