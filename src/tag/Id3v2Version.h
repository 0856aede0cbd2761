#pragma once

// The version of an ID3v2 tag or frame. Tags are read in all three and written as 2.3.
enum Id3v2Version
{
    Id3v2r2 = 0,
    Id3v2r3 = 1,
    Id3v2r4 = 2
};
