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
