#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include <wx/string.h>

class Mcdi;

// The table of contents of an audio CD as the lookup services know it: the start of
// every track in CD frames (75 a second), then the lead-out, and the playing time in
// whole seconds. Built once, by one of the two constructions, then only read.
//
// Positions and the length are kept in 64 bits: offsets come from 32-bit unsigned
// records in files, and the durations of long files (audio books) overflow 32-bit
// frame arithmetic; nothing here overflows whatever a record or a file holds.
class CDToc
{
public:
    static constexpr int FramesPerSecond = 75;
    static constexpr int LeadIn = 150;   // the two seconds before the first track

    struct Entry
    {
        int64_t minutes = 0;
        int64_t seconds = 0;   // within the minute
        int64_t frames = 0;    // within the second
        int64_t offset = 0;    // the absolute position in frames

        static Entry At(int64_t offset);
        bool operator==(const Entry& o) const
        {
            return minutes == o.minutes && seconds == o.seconds && frames == o.frames && offset == o.offset;
        }
    };

    // No entries: no tracks, no lead-out.
    CDToc() = default;
    // From a music CD identifier's offsets: the track starts in order, then the lead-out.
    explicit CDToc(const std::shared_ptr<Mcdi>& mcdi);

    // Refills the table from the playing times of the tracks, in milliseconds: the first
    // track starts at 150, each takes its time rounded up to whole frames.
    void fromDurations(const std::vector<int32_t>& durations);

    const std::vector<Entry>& entries() const { return m_entries; }
    // The seconds from the first track start to the lead-out, rounded up.
    int64_t length() const { return m_length; }
    // The number of entries less the lead-out; 0 without entries.
    int trackCount() const;

    // The freedb disc identifier: eight lower-case hexadecimal digits.
    wxString freedbDiscId() const;
    // "N+offset1+...+offsetN+length", the arguments of a CDDB query.
    wxString freedbQueryArgs() const;
    // The MusicBrainz disc identifier as libdiscid computes it; empty when libdiscid
    // refuses the table (no track, more than 99, a lead-out past 90 minutes, offsets
    // out of order).
    wxString musicBrainzDiscId() const;
    // "1+N+leadout+offset1+...+offsetN", the "toc" of a MusicBrainz disc lookup.
    wxString musicBrainzToc() const;

private:
    int64_t leadOut() const;
    void setLength();

    std::vector<Entry> m_entries;
    int64_t m_length = 0;
};
