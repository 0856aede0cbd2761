#pragma once

#include <cstdint>
#include <wx/string.h>

// Reads an in-memory ID3v2 tag body. Every read reports the bytes it consumed
// through lastRead() (0 when it failed); nothing reads beyond size().
class Id3TagDataInputStream
{
public:
    // ID3v2 text encoding bytes.
    enum
    {
        Latin1 = 0,
        Utf16Bom = 1,
        Utf16BE = 2,
        Utf8 = 3
    };

    Id3TagDataInputStream(uint8_t* data, uint32_t size) : m_size(data ? size : 0), m_data(data) {}

    uint32_t size() const { return m_size; }
    uint32_t position() const { return m_pos; }
    uint32_t bytesLeft() const { return m_size - m_pos; }
    uint32_t lastRead() const { return m_lastRead; }
    // The bytes from the position on (bytesLeft() of them).
    uint8_t* current() const { return m_data + m_pos; }

    // Moves the position by min(n, bytesLeft()); lastRead is that count.
    void skip(uint32_t n);

    uint8_t readByte();
    uint32_t readBytes(void* dest, uint32_t n);
    uint32_t readUInt32();                    // little-endian; 0 with lastRead 0 when short
    wxString readCounter(uint32_t n);         // first four bytes big-endian, signed decimal
    wxString peekFrameId(uint32_t n) const;   // 8-bit text, position unchanged
    wxString readText(int encoding, uint32_t maximum);
    wxString readTextNT(int encoding, uint32_t maximum);
    // Texts separated by terminators up to `maximum` bytes (a text frame that holds
    // several values), joined by U+0000; a terminator at the end is dropped. Each
    // UTF-16 text reads its own byte-order mark (without one it keeps the order
    // of the text before it).
    wxString readTextList(int encoding, uint32_t maximum);

    // Drops every zero byte that directly follows 0xFF, in place; restarts at 0.
    void removeUnsynchronisation();

    // The bytes that compressed frames read from this stream may still inflate,
    // together (a frame given up counts what it inflated): as many as the largest
    // tag read holds.
    uint32_t& inflateBudget() { return m_inflateBudget; }
    static const uint32_t MaxInflated = 8u * 1024 * 1024;
    // The bytes inflated that frames read from this stream keep.
    uint32_t& inflatedKept() { return m_inflatedKept; }

private:
    uint32_t m_size;
    uint8_t* m_data;
    uint32_t m_pos = 0;
    uint32_t m_lastRead = 0;
    uint32_t m_inflateBudget = MaxInflated;
    uint32_t m_inflatedKept = 0;
};
