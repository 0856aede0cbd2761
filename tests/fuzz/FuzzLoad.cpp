// Loads arbitrary bytes as an MP3 file through every reader of the tag engine.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>

#include "tag/ApeProbe.h"
#include "tag/FileIO.h"
#include "tag/Id3v1Tag.h"
#include "tag/Id3v1TagView.h"
#include "tag/Id3v2TagParser.h"
#include "tag/ImageHandlers.h"
#include "tag/Lyrics3.h"
#include "tag/MP3Header.h"

namespace
{
wxString g_path;

void LoadAll(fio::File& file)
{
    Id3v1TagView view;
    Id3v1TagParser v1;
    v1.load(file, view);
    Lyrics3 ly3;
    if (ly3.doLoad(file, v1.isPresent()))
        ly3.toView(view);
    Id3v2TagRawView raw;
    Id3v2TagParser v2;
    v2.load(file, raw);
    SkipId3v2Tag(file);
    MP3Header header;
    header.read(file, 0);
    int64_t size = 0;
    APEv2Tag::load(file, size, v1.sizeOnDisk());
    MusicMatchTag::load(file, size, v1.sizeOnDisk());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer init;
    wxLog::EnableLogging(false);
    RegisterImageHandlers();
    char tmpl[] = "/tmp/lvfuzz.XXXXXX";
    const int fd = ::mkstemp(tmpl);
    if (fd >= 0)
        ::close(fd);
    g_path = wxString::FromUTF8(tmpl);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(g_path.utf8_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    fio::File file;
    if (file.open(g_path, fio::File::Read))
        LoadAll(file);
    return 0;
}
