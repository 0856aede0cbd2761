#pragma once

#include <memory>
#include <boost/signals2.hpp>
#include <wx/strconv.h>
#include <wx/string.h>

// The fixed ISO-8859-1 conversion as a converter object: every byte is the
// character of the same number; characters above U+00FF do not convert.
class Latin1MBConv : public wxMBConv
{
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override;
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override;
    wxMBConv* Clone() const override { return new Latin1MBConv; }
};

// Conversions between Unicode text and 8-bit text held one character per byte
// (characters U+0000-U+00FF, the way ID3v1 and Lyrics3 text is kept).
//
// The lenient forms never drop a whole text because a part does not convert:
// a byte sequence that `conv` cannot decode becomes one '?' per byte, and a
// character it cannot encode becomes the encoding of '?' (nothing when even '?'
// has none). Characters above U+00FF in the input of DecodeBytes are no bytes
// and are kept as they are.
wxString DecodeBytes(const wxMBConv& conv, const wxString& bytes);
wxString EncodeText(const wxMBConv& conv, const wxString& text);
// All or nothing: false and `bytes` empty when any character does not convert.
bool EncodeTextStrict(const wxMBConv& conv, const wxString& text, wxString& bytes);

// The view encoding: the 8-bit charset in which the user wants ID3v1 text shown.
// The empty name stands for the fixed ISO-8859-1 conversion.
class CurrentEncoding
{
public:
    CurrentEncoding();
    ~CurrentEncoding();
    CurrentEncoding(const CurrentEncoding&) = delete;
    CurrentEncoding& operator=(const CurrentEncoding&) = delete;

    // Fired after the charset name changed.
    boost::signals2::signal<void()> changed;

    // Chooses the charset by name; a name without a usable converter counts as
    // the empty name. Fires `changed` when the effective name differs.
    void set(const wxString& name);
    const wxString& name() const { return m_name; }

    // The converter itself; prefer the helpers below.
    const wxMBConv& conv() const { return *m_conv; }

    // Bytes (one character each) read in the view charset, leniently.
    wxString decode(const wxString& bytes) const { return DecodeBytes(*m_conv, bytes); }
    // Text written as bytes of the view charset, leniently.
    wxString encode(const wxString& text) const { return EncodeText(*m_conv, text); }
    // Text written as bytes of the view charset; empty when any character does
    // not convert (for the ID3v1 tag, which cannot hold such text).
    wxString encodeStrict(const wxString& text) const;
    bool tryEncode(const wxString& text, wxString& bytes) const { return EncodeTextStrict(*m_conv, text, bytes); }

private:
    wxString m_name;
    std::unique_ptr<wxMBConv> m_conv;
};
