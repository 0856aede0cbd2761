/*
 * Converts between Unicode text and 8-bit text kept one character per byte, where each character
 * U+0000 to U+00FF stands for one byte, through any wxMBConv, with Latin1MBConv as the fallback
 * converter. DecodeBytes collects runs of such byte characters and decodes each run whole, or byte
 * sequence by byte sequence when the whole run fails. EncodeText and EncodeTextStrict convert the
 * whole text and wrap the resulting bytes back into one-character-per-byte form with
 * Latin1ToString. CurrentEncoding owns the chosen converter and its effective name, and fires
 * `changed` from set.
 */
#include "tag/CurrentEncoding.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "tag/CharsetConv.h"
#include "tag/Text8bit.h"

// ---------------------------------------------------------------------------
// Latin1MBConv

size_t Latin1MBConv::ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen) const
{
    // wxNO_LEN means a NUL-terminated source; the +1 counts the terminator so it is converted and
    // counted too.
    if (srcLen == wxNO_LEN)
        srcLen = std::strlen(src) + 1;
    // A null dst is a length query: one wide character per byte, nothing written.
    if (dst)
    {
        if (dstLen < srcLen)
            return wxCONV_FAILED;
        for (size_t i = 0; i < srcLen; ++i)
            dst[i] = static_cast<wchar_t>(static_cast<unsigned char>(src[i]));
    }
    return srcLen;
}

size_t Latin1MBConv::FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen) const
{
    if (srcLen == wxNO_LEN)
        srcLen = std::wcslen(src) + 1;
    // Every character is checked before anything is written, so a failure leaves dst untouched.
    for (size_t i = 0; i < srcLen; ++i)
        if (static_cast<wxUint32>(src[i]) > 0xFF)
            return wxCONV_FAILED;
    if (dst)
    {
        if (dstLen < srcLen)
            return wxCONV_FAILED;
        for (size_t i = 0; i < srcLen; ++i)
            dst[i] = static_cast<char>(static_cast<unsigned char>(src[i]));
    }
    return srcLen;
}

// ---------------------------------------------------------------------------
// Conversion helpers

namespace
{
// Longest byte sequence that one character takes in the charsets in use.
const size_t MaxSequence = 4;

bool ToWide(const wxMBConv& conv, const char* src, size_t len, std::wstring& out)
{
    out.clear();
    if (len == 0)
        return true;
    // The first call, with a null buffer, only asks for the output length n.
    const size_t n = conv.ToWChar(nullptr, 0, src, len);
    if (n == wxCONV_FAILED)
        return false;
    // One spare element beyond n leaves room for a converter that adds a terminator; a result past
    // n + 1 counts as failure.
    std::vector<wchar_t> buf(n + 1);
    const size_t m = conv.ToWChar(buf.data(), n + 1, src, len);
    if (m == wxCONV_FAILED || m > n + 1)
        return false;
    out.assign(buf.data(), m);
    return true;
}

bool ToBytes(const wxMBConv& conv, const wchar_t* src, size_t len, std::string& out)
{
    out.clear();
    if (len == 0)
        return true;
    const size_t n = conv.FromWChar(nullptr, 0, src, len);
    if (n == wxCONV_FAILED)
        return false;
    std::vector<char> buf(n + 1);
    const size_t m = conv.FromWChar(buf.data(), n + 1, src, len);
    if (m == wxCONV_FAILED || m > n + 1)
        return false;
    out.assign(buf.data(), m);
    return true;
}

// Decodes one run of bytes: whole when it converts, else sequence by sequence,
// each byte that starts no decodable sequence giving '?'.
void DecodeRun(const wxMBConv& conv, const std::string& run, wxString& out)
{
    std::wstring w;
    if (ToWide(conv, run.data(), run.size(), w))
    {
        out.append(w.data(), w.size());
        return;
    }
    // Fallback when the run fails whole. At each position it tries 1 to MaxSequence bytes and
    // takes the shortest piece that yields a character. For example, in a 3-byte run whose middle
    // byte starts no sequence, the result is the first character, then '?', then the third
    // character.
    size_t i = 0;
    while (i < run.size())
    {
        bool done = false;
        for (size_t k = 1; k <= MaxSequence && i + k <= run.size(); ++k)
        {
            // The !w.empty() test means a prefix that converts to nothing is not consumed.
            if (ToWide(conv, run.data() + i, k, w) && !w.empty())
            {
                out.append(w.data(), w.size());
                i += k;
                done = true;
                break;
            }
        }
        if (!done)
        {
            out += wxS('?');
            ++i;
        }
    }
}
} // namespace

wxString DecodeBytes(const wxMBConv& conv, const wxString& bytes)
{
    wxString out;
    std::string run;
    for (wxString::const_iterator it = bytes.begin(); it != bytes.end(); ++it)
    {
        // A character above U+00FF ends the current run, which is decoded first, so the output
        // keeps the input order.
        const wxUint32 c = static_cast<wxUint32>((*it).GetValue());
        if (c <= 0xFF)
        {
            run += static_cast<char>(c);
            continue;
        }
        DecodeRun(conv, run, out);
        run.clear();
        out += *it;
    }
    // Decodes the last run; an empty run adds nothing, because ToWide succeeds with no output.
    DecodeRun(conv, run, out);
    return out;
}

wxString EncodeText(const wxMBConv& conv, const wxString& text)
{
    const std::wstring w = text.ToStdWstring();
    std::string bytes;
    if (ToBytes(conv, w.data(), w.size(), bytes))
        return Latin1ToString(bytes);

    // The whole text failed, so each character is encoded alone. Any character that fails gets the
    // converter's encoding of '?', or nothing when even '?' does not convert.
    std::string question;
    const wchar_t q = L'?';
    if (!ToBytes(conv, &q, 1, question))
        question.clear();

    std::string out;
    std::string one;
    for (size_t i = 0; i < w.size(); ++i)
    {
        if (ToBytes(conv, w.data() + i, 1, one))
            out += one;
        else
            out += question;
    }
    return Latin1ToString(out);
}

bool EncodeTextStrict(const wxMBConv& conv, const wxString& text, wxString& bytes)
{
    const std::wstring w = text.ToStdWstring();
    std::string out;
    if (!ToBytes(conv, w.data(), w.size(), out))
    {
        bytes.clear();
        return false;
    }
    bytes = Latin1ToString(out);
    return true;
}

// ---------------------------------------------------------------------------
// CurrentEncoding

CurrentEncoding::CurrentEncoding() : m_conv(std::make_unique<Latin1MBConv>())
{
}

CurrentEncoding::~CurrentEncoding()
{
    changed.disconnect_all_slots();
}

void CurrentEncoding::set(const wxString& name)
{
    // With the same name the call returns early. A name that failed before left m_name empty, so
    // calling set with it again rebuilds the converter.
    if (name == m_name)
        return;
    std::unique_ptr<wxMBConv> conv;
    wxString effective = name;
    if (!name.empty())
    {
        conv = MakeCharsetConv(name);
        if (!conv)
            effective.clear();
    }
    // With an empty or unusable name, for example "bogus" while m_name is empty, Latin1 is
    // installed, effective stays empty, differs is false and no signal fires.
    if (!conv)
        conv = std::make_unique<Latin1MBConv>();
    m_conv = std::move(conv);
    const bool differs = effective != m_name;
    m_name = effective;
    if (differs)
        changed();
}

wxString CurrentEncoding::encodeStrict(const wxString& text) const
{
    wxString bytes;
    // The result flag is not needed, because EncodeTextStrict clears bytes on failure.
    EncodeTextStrict(*m_conv, text, bytes);
    return bytes;
}
