#pragma once

#include <string>

// The format checks behind ToolkitDecodesWhole (picture/ToolkitDecode.h), run in the
// picture decoder's process.

// Decodes every row; false when the data is damaged or ends before its end marker.
bool JpegDecodesWhole(const std::string& bytes);
// Decodes every row of every pass and reads on to IEND; false when a chunk fails its
// CRC, the image data ends early or IEND is missing.
bool PngDecodesWhole(const std::string& bytes);
// The block structure whole, up to the trailer: every extension and image with its
// data sub-blocks and their terminator.
bool GifBlocksWhole(const std::string& bytes);
