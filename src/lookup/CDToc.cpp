/*
 * Builds a CD table of contents from a music CD identifier's offsets or from track durations. It
 * renders that table as the freedb disc identifier and query arguments, and as the MusicBrainz
 * disc identifier and toc string. Both constructions fill m_entries (the track starts, then the
 * lead-out) through Entry::At and then call setLength. Every output reads only those entries and
 * m_length.
 */
#include "lookup/CDToc.h"

#include "tag/Mcdi.h"

#include <cstdio>
#include <discid/discid.h>
#include <limits>
#include <string>

namespace
{

// 60 × 75 = 4500 frames.
constexpr int FramesPerMinute = 60 * CDToc::FramesPerSecond;
// The slots of libdiscid's offset table: the lead-out and at most 99 tracks.
constexpr int DiscIdSlots = 100;

// The sum of the decimal digits.
uint64_t DigitSum(uint64_t v)
{
    uint64_t sum = 0;
    for (; v > 0; v /= 10)
        sum += v % 10;
    return sum;
}

wxString Number(int64_t v)
{
    return wxString::FromAscii(std::to_string(v).c_str());
}

} // namespace

CDToc::Entry CDToc::Entry::At(int64_t offset)
{
    Entry e;
    // Offset 4650 gives 1 minute, 150 / 75 = 2 seconds and 0 frames.
    e.minutes = offset / FramesPerMinute;
    e.seconds = (offset % FramesPerMinute) / FramesPerSecond;
    e.frames = offset % FramesPerSecond;
    e.offset = offset;
    return e;
}

CDToc::CDToc(const std::shared_ptr<Mcdi>& mcdi)
{
    if (!mcdi)
        return;
    for (uint32_t offset : mcdi->offsets())
        m_entries.push_back(Entry::At(offset));
    setLength();
}

void CDToc::fromDurations(const std::vector<int32_t>& durations)
{
    m_entries.clear();
    int64_t position = LeadIn;
    for (int32_t ms : durations)
    {
        m_entries.push_back(Entry::At(position));
        // Rounds up to whole frames: 1000 ms gives 75 frames, 1001 ms gives (75075 + 999) / 1000 =
        // 76. The cast comes before the multiplication so it cannot overflow 32 bits.
        position += (static_cast<int64_t>(ms) * FramesPerSecond + 999) / 1000;
    }
    // An empty list still leaves one entry at 150: a lead-out with no tracks.
    m_entries.push_back(Entry::At(position));
    setLength();
}

void CDToc::setLength()
{
    // Rounded up: a first start at 150 and a lead-out at 226 give (76 + 74) / 75 = 2 seconds.
    m_length = m_entries.empty() ? 0
                                 : (m_entries.back().offset - m_entries.front().offset + FramesPerSecond - 1) /
                                       FramesPerSecond;
}

int CDToc::trackCount() const
{
    return m_entries.empty() ? 0 : static_cast<int>(m_entries.size() - 1);
}

int64_t CDToc::leadOut() const
{
    return m_entries.empty() ? 0 : m_entries.back().offset;
}

wxString CDToc::freedbDiscId() const
{
    const int n = trackCount();
    uint64_t digits = 0;
    for (int i = 0; i < n; ++i)
    {
        // Whole seconds of each track start, with the frames dropped: a start at 150 frames counts
        // as 2.
        const int64_t s = m_entries[i].minutes * 60 + m_entries[i].seconds;
        digits += DigitSum(static_cast<uint64_t>(s < 0 ? -s : s));
    }
    int64_t t = 0;
    if (!m_entries.empty())
    {
        const Entry& first = m_entries.front();
        const Entry& last = m_entries.back();
        // Taken from the minute and second fields, so frames are ignored here, unlike m_length,
        // which rounds up.
        t = (last.minutes - first.minutes) * 60 + (last.seconds - first.seconds);
    }
    // Assembled from unsigned parts: a damaged table wraps instead of overflowing.
    const uint32_t id = (static_cast<uint32_t>(digits % 255) << 24) | (static_cast<uint32_t>(t) << 8) |
                        static_cast<uint32_t>(n);
    char text[9];
    // Pads to eight lower-case digits; the ninth byte holds the terminator.
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(id));
    return wxString::FromAscii(text);
}

wxString CDToc::freedbQueryArgs() const
{
    const int n = trackCount();
    wxString args = Number(n) + wxS("+");
    for (int i = 0; i < n; ++i)
        args += Number(m_entries[i].offset) + wxS("+");
    return args + Number(m_length);
}

wxString CDToc::musicBrainzDiscId() const
{
    const int n = trackCount();
    // libdiscid only takes 1 to 99 tracks.
    if (n < 1 || n >= DiscIdSlots)
        return wxString();
    // libdiscid takes int offsets: one that does not fit is refused here, not truncated.
    int table[DiscIdSlots] = {};
    for (int i = 0; i <= n; ++i)
    {
        // Slot 0 holds the lead-out and slots 1..n the track starts, the layout discid_put takes.
        const int64_t offset = i == 0 ? leadOut() : m_entries[i - 1].offset;
        if (offset < 0 || offset > std::numeric_limits<int>::max())
            return wxString();
        table[i] = static_cast<int>(offset);
    }
    // discid_free runs on every return path.
    std::unique_ptr<DiscId, decltype(&discid_free)> disc(discid_new(), &discid_free);
    if (!disc || !discid_put(disc.get(), 1, n, table))
        return wxString();
    const char* id = discid_get_id(disc.get());
    return id ? wxString::FromAscii(id) : wxString();
}

wxString CDToc::musicBrainzToc() const
{
    const int n = trackCount();
    // The leading "1" is the first track's number.
    wxString toc = wxS("1+") + Number(n) + wxS("+") + Number(leadOut());
    for (int i = 0; i < n; ++i)
        toc += wxS("+") + Number(m_entries[i].offset);
    return toc;
}
