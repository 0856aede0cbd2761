#include "tag/PictureCodec.h"

#include <atomic>

namespace
{
std::atomic<const PictureCodec*> g_codec{nullptr};
}

void PictureCodec::Install(const PictureCodec* codec)
{
    g_codec.store(codec);
}

const PictureCodec* PictureCodec::Installed()
{
    return g_codec.load();
}
