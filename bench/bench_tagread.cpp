// Reads one file's tags through the tag engine alone and prints them: what a small
// tool on the engine does. It links the engine and the toolkit's base library only;
// bench/engine_start.py times its start against a TagLib reader doing the same and
// counts the shared libraries it maps.
//
// Usage: bench_tagread FILE
#include <cstdio>
#include <wx/init.h>

#include "tag/MP3File.h"
#include "tag/MP3Tag.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: bench_tagread FILE\n");
        return 2;
    }
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    MP3File file(CommonTag);
    if (!file.load(wxString::FromUTF8(argv[1])))
    {
        std::fprintf(stderr, "%s: cannot read the file\n", argv[1]);
        return 1;
    }
    for (MP3FieldCode code : {MP3FieldCode::Title, MP3FieldCode::Artist, MP3FieldCode::Album, MP3FieldCode::Year,
                              MP3FieldCode::Comment, MP3FieldCode::Track, MP3FieldCode::Genre, MP3FieldCode::Duration,
                              MP3FieldCode::Bitrate})
        std::printf("%-10s %s\n", static_cast<const char*>(code.name().utf8_str()),
                    static_cast<const char*>(file.getField(code).utf8_str()));
    std::printf("%-10s %d\n", "Pictures", file.chooseTag(CommonTag)->coversCount());
    return 0;
}
