#pragma once

#include <functional>
#include <string>

#include "tag/ImageInfo.h"

// The pixel work the engine needs but does not do itself: the engine reads only
// headers (ImageInfo). A library above it installs a codec at start-up (the picture
// library's RegisterImageHandlers, whose codec decodes in the picture decoder's process:
// a picture that crashes it or passes its limits does not decode). Without one, pictures are still read, kept and
// written byte for byte; Cover::Load then takes a picture by its header alone, and a
// picture is saved only in the format its bytes are in.
class PictureCodec
{
public:
    virtual ~PictureCodec() = default;

    // Decodes the bytes (trying `hint` first): the format the decoder took them as and
    // the picture's dimensions; Unknown when they do not decode.
    virtual ImageInfo decode(const std::string& bytes, ImageFormat hint) const = 0;
    // The picture re-encoded in `to`; false when it does not decode or that format
    // cannot be written.
    virtual bool convert(const std::string& bytes, ImageFormat from, ImageFormat to, std::string& out) const = 0;

    // The codec in use (null for none). The installer keeps it alive while installed.
    static void Install(const PictureCodec* codec);
    static const PictureCodec* Installed();
};

// While a scope lives, the codec's waits in this thread for a picture run `meanwhile`
// every few milliseconds (the window paints, Stop is delivered); when it answers
// false the picture is abandoned and does not decode. Scopes nest; the innermost
// counts. Without one, a wait ends at the decoder's deadline.
class PictureWaits
{
public:
    explicit PictureWaits(std::function<bool()> meanwhile);
    ~PictureWaits();
    PictureWaits(const PictureWaits&) = delete;
    PictureWaits& operator=(const PictureWaits&) = delete;

    // The innermost scope's hook, counting its answers; empty without a scope.
    static std::function<bool()> Meanwhile();
    // Whether the innermost scope's hook answered false.
    static bool Stopped();

private:
    std::function<bool()> m_meanwhile;
    bool m_stopped = false;
    PictureWaits* m_outer;
};
