#pragma once

#include <string>

class Lyric;

// The bytes Lyric::Save writes: the text's lines as UTF-8, each ended by CR LF.
// False for a lyric without data or a text that does not convert.
bool LyricFileBytes(const Lyric& lyric, std::string& out);
