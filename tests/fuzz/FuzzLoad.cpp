// Loads arbitrary bytes as an MP3 file through MP3File: both tags, the Lyrics3
// block, the audio properties and the end-of-file probes; then a full frame scan,
// and the ID3v2 frames made ready for a write (their version 2.3 forms) and packed
// in memory.
#include <cstdint>
#include <cstdio>
#include <unistd.h>

#include <vector>

#include "FuzzSupport.h"
#include "tag/Id3v2TagView.h"
#include "tag/MP3File.h"

namespace
{
wxString g_path;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartToolkit();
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

    UpdateRawTagView(file.id3v2().rawView(), file.id3v2().view());
    std::vector<uint8_t> written;
    for (const auto& frame : file.id3v2().rawView().frames())
        frame->write(written);   // as the writer does (compressed frames compressed)
    return 0;
}
