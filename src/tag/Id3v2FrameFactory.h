#pragma once

#include "tag/Id3v2Frames.h"
#include "tag/Id3v2Version.h"
#include "tag/MP3FieldCode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <wx/string.h>

// Makes frame objects of the right class for a frame id read from a tag or for a
// field code to be written.
class TagId3v2FrameFactory
{
public:
    // None when the id is malformed (not 3 characters for version 2.2, 4 for 2.3
    // and 2.4, each an ASCII letter or digit); a generic frame (code 47) for a
    // well-formed id in no table.
    static std::unique_ptr<TagId3v2Frame> createFrameObject(const wxString& id, Id3v2Version ver);
    // The same for an id given as `n` bytes (read from a tag).
    static std::unique_ptr<TagId3v2Frame> createFrameObject(const uint8_t* id, size_t n, Id3v2Version ver);
    // The frame of a field code (7 to 46); none when the version has no frame for it.
    static std::unique_ptr<TagId3v2Frame> createFrameObject(Id3v2Version ver, MP3FieldCode code);
};

// The frame that stands in for an emptied tag: a version 2.3 comment whose text is " ".
std::unique_ptr<TagId3v2Frame> CreateEmptyTagFrame();
