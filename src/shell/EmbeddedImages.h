#pragma once

#include <cstddef>

// The images compiled into the program (generated at build time from resources/).
// Names are lower case; the table is sorted by name.
struct EmbeddedImage
{
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

extern const EmbeddedImage kEmbeddedImages[];
extern const std::size_t kEmbeddedImageCount;
