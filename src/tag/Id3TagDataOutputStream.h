#pragma once

#include <cstdint>
#include <wx/string.h>

// Builds an ID3v2 tag body in a caller's buffer. A write without room writes
// nothing and sets lastWrite() to 0.
class Id3TagDataOutputStream
{
public:
    Id3TagDataOutputStream(uint8_t* data, uint32_t size) : m_size(data ? size : 0), m_data(data) {}

    uint32_t size() const { return m_size; }
    uint32_t position() const { return m_pos; }
    uint32_t bytesLeft() const { return m_size - m_pos; }
    uint32_t lastWrite() const { return m_lastWrite; }

    void writeByte(uint8_t value);
    uint32_t writeBytes(const void* src, uint32_t n);   // min(n, room) bytes
    void writeCounter(const wxString& text);            // four bytes big-endian
    void writeUtf16(const wxString& text);              // FF FE + UTF-16LE
    void writeUtf16NT(const wxString& text);            // as writeUtf16, then 00 00
    // Values separated by U+0000, each as FF FE + UTF-16LE, separated by 00 00.
    void writeUtf16List(const wxString& text);
    void writeLatin1(const wxString& text);             // one byte per character
    void writeLatin1NT(const wxString& text);           // as writeLatin1, then 00

    // Bytes of an 8-bit text with its terminator.
    static uint32_t getAsciiStringNTLen(const wxString& text);
    // UTF-16 code units of a text: two for a character outside the BMP.
    static uint32_t getUtf16Len(const wxString& text);
    // Bytes writeUtf16List writes.
    static uint64_t getUtf16ListSize(const wxString& text);

private:
    bool reserve(uint64_t n);

    uint32_t m_size;
    uint8_t* m_data;
    uint32_t m_pos = 0;
    uint32_t m_lastWrite = 0;
};
