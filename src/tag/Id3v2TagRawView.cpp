#include "tag/Id3v2TagRawView.h"

#include <atomic>

namespace
{
// Frames the field view makes again on every write: a copy would never be written.
bool MadeFromView(MP3FieldCode code)
{
    switch (code)
    {
    case MP3FieldCode::Lyrics:
    case MP3FieldCode::Art:
    case MP3FieldCode::UserUrl:
    case MP3FieldCode::UserText:
    case MP3FieldCode::UniqueFileId:
        return true;
    default:
        return false;
    }
}
} // namespace

namespace
{
// What every tag loaded holds inflated, together.
std::atomic<uint64_t> g_inflatedHeld{0};
} // namespace

Id3v2TagRawView::~Id3v2TagRawView()
{
    g_inflatedHeld -= m_inflatedHeld;
}

void Id3v2TagRawView::clear()
{
    m_frames.clear();
    m_itemFlags.clear();
    m_ver = Id3v2r3;
    g_inflatedHeld -= m_inflatedHeld;
    m_inflatedHeld = 0;
}

void Id3v2TagRawView::holdInflated(uint32_t n)
{
    m_inflatedHeld += n;
    g_inflatedHeld += n;
}

uint32_t Id3v2TagRawView::InflatedRoom()
{
    const uint64_t held = g_inflatedHeld;
    return held >= MaxInflatedHeld ? 0 : static_cast<uint32_t>(MaxInflatedHeld - held);
}

void Id3v2TagRawView::copyFrom(const Id3v2TagRawView& from)
{
    if (&from == this)
        return;
    m_frames.clear();
    m_itemFlags = from.m_itemFlags;
    m_ver = from.m_ver;
    for (const std::unique_ptr<TagId3v2Frame>& frame : from.m_frames)
    {
        // A frame kept as read (compressed or encrypted) holds no view value.
        if (!frame || (!frame->isOpaque() && MadeFromView(frame->code())))
            continue;
        if (std::unique_ptr<TagId3v2Frame> copy = frame->clone())
            m_frames.push_back(std::move(copy));
    }
}

int64_t Id3v2TagRawView::framesMemSize() const
{
    int64_t n = 0;
    for (const std::unique_ptr<TagId3v2Frame>& frame : m_frames)
        n += frame->getPackedSize();
    return n;
}
