#pragma once

#include <gtest/gtest.h>

#include <string>
#include <wx/image.h>
#include <wx/mstream.h>

// Encoded pictures made in memory: one colour, so each shade gives other bytes.
inline std::string EncodedPicture(wxBitmapType type, int w, int h, unsigned char shade)
{
    wxImage img(w, h);
    img.SetRGB(wxRect(0, 0, w, h), shade, static_cast<unsigned char>(255 - shade), 40);
    wxMemoryOutputStream os;
    EXPECT_TRUE(img.SaveFile(os, type));
    std::string out(static_cast<size_t>(os.GetLength()), '\0');
    os.CopyTo(&out[0], out.size());
    return out;
}

// A valid progressive JPEG of w x h grey pixels (grey 128) made by hand, padded with a
// comment to `total` bytes: a flat picture needs only one bit per 8x8 block, so
// 1000x800 pixels fit into 1.8 KB. It has 8192 to 16383 blocks (about 0.5 to 1 million
// pixels).
inline std::string FlatJpeg(int w, int h, size_t total)
{
    auto be16 = [](std::string& s, size_t v) {
        s += static_cast<char>((v >> 8) & 0xFF);
        s += static_cast<char>(v & 0xFF);
    };
    auto segment = [&be16](std::string& s, unsigned char marker, const std::string& body) {
        s += '\xFF';
        s += static_cast<char>(marker);
        be16(s, body.size() + 2);
        s += body;
    };
    const size_t blocks = size_t((w + 7) / 8) * size_t((h + 7) / 8);
    EXPECT_TRUE(blocks >= 8192 && blocks < 16384) << blocks;
    std::string head("\xFF\xD8", 2);
    segment(head, 0xDB, std::string(1, '\0') + std::string(64, '\1'));
    std::string sof("\x08", 1);
    be16(sof, size_t(h));
    be16(sof, size_t(w));
    sof += std::string("\x01\x01\x11\x00", 4);
    segment(head, 0xC2, sof);
    // One symbol per table, one bit each: DC difference 0, and one run of empty blocks.
    auto table = [](char klass, char symbol) {
        std::string t(1, klass);
        t += '\1';
        t += std::string(15, '\0');
        t += symbol;
        return t;
    };
    segment(head, 0xC4, table('\x00', '\x00'));
    segment(head, 0xC4, table('\x10', '\xD0'));

    std::string scans;
    segment(scans, 0xDA, std::string("\x01\x01\x00\x00\x00\x00", 6));
    std::string dc((blocks + 7) / 8, '\0');
    if (blocks % 8)
        dc.back() = static_cast<char>(0xFF >> (blocks % 8));
    scans += dc;
    segment(scans, 0xDA, std::string("\x01\x01\x00\x01\x3F\x00", 6));
    // EOB run of 2^13 + 13 extra bits: at most 16383 blocks.
    const unsigned run = static_cast<unsigned>(blocks) - 8192;
    const unsigned bits = (run << 2) | 0x3;   // "0", 13 bits of the run, "11" of padding
    be16(scans, bits & 0xFFFF);
    if ((bits & 0xFF) == 0xFF)
        scans += '\0';
    scans += std::string("\xFF\xD9", 2);

    std::string out = head;
    const size_t bare = head.size() + scans.size() + 4;
    if (total > bare)
        segment(out, 0xFE, std::string(total - bare, 'x'));
    return out + scans;
}
