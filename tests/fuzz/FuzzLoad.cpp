// Loads arbitrary bytes as an MP3 file through MP3File: both tags, the Lyrics3
// block, the audio properties and the end-of-file probes; then a full frame scan.
#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>

#include "tag/ImageHandlers.h"
#include "tag/MP3File.h"

namespace
{
wxString g_path;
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

    MP3File file(CommonTag);
    if (!file.load(g_path))
        return 0;
    for (MP3FieldCode code : MP3FieldCodes(MP3FieldCode::Filename, MP3FieldCode::PaymentUrl))
        (void)file.getField(code);
    for (int i = 0; i < file.chooseTag(CommonTag)->coversCount(); ++i)
        (void)file.getCover(i, CommonTag);
    (void)file.memSize();
    file.calcAccurateDuration();
    return 0;
}
