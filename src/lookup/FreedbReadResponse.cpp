/*
 * Parses a CDDB read reply into album and track fields. parse checks the status and the reply's
 * end, then gives the text to XmcdReader. It walks the reader's key/value pairs in the required
 * order through expect, readTitles and readExtended. computeDurations derives track lengths from
 * the header's frame offsets and disc length. The constructor stores the outcome in m_error and,
 * on success, pads the durations so every title has one.
 */
#include "lookup/FreedbReadResponse.h"

#include "core/StringUtils.h"
#include "lookup/CddbText.h"
#include "lookup/ResponseList.h"
#include "lookup/XmcdReader.h"

#include <cstdint>

namespace
{

// A number of the header: one that does not read or does not fit counts as 0.
int64_t HeaderNumber(const wxString& text)
{
    const int64_t v = Cddb::Number(text.ToStdWstring());
    // Any negative result of Cddb::Number counts as 0.
    return v < 0 ? 0 : v;
}

} // namespace

FreedbReadResponse::FreedbReadResponse(const wxString& reply)
{
    m_error = !parse(reply);
    // Padding adds empty strings, so a title beyond the last offset has an empty duration.
    if (!m_error && m_durations.size() < m_titles.size())
        m_durations.resize(m_titles.size());
}

wxString FreedbReadResponse::trackArtist(int index) const
{
    return ResponseItem(m_trackArtists, index);
}

wxString FreedbReadResponse::trackTitle(int index) const
{
    return ResponseItem(m_titles, index);
}

wxString FreedbReadResponse::trackDuration(int index) const
{
    // Durations can outnumber titles when the header lists more offsets; the bound hides those
    // extra durations.
    return index < trackCount() ? ResponseItem(m_durations, index) : wxString();
}

int FreedbReadResponse::trackNumber(int index) const
{
    // Tracks are numbered from 1 in reply order; an index out of range gives 0.
    return index >= 0 && index < trackCount() ? index + 1 : 0;
}

bool FreedbReadResponse::parse(const wxString& reply)
{
    m_status = Cddb::StatusCode(reply);
    // e.g. a 401 reply, or a 210 reply that is not complete, fails here.
    if (m_status != 210 || !Cddb::IsComplete(reply))
        return false;
    XmcdReader reader(reply);
    m_discLength = reader.discLength();
    // Durations are filled before the keys are checked, so a failed parse may leave some; they are
    // padded only on success.
    computeDurations(reader.frameOffsets());

    if (!expect(reader, L"DISCID") || !expect(reader, L"DTITLE"))
        return false;
    // Without " / " the title is the artist's too.
    m_artist = reader.first();
    m_album = reader.split() ? reader.second() : reader.value();
    if (!expect(reader, L"DYEAR"))
        return false;
    m_year = ResponseYear(reader.value());
    if (!expect(reader, L"DGENRE"))
        return false;
    m_genre = reader.value();
    // The titles leave the reader on the pair after them.
    return readTitles(reader) && expect(reader, L"EXTD", false) && readExtended(reader);
}

void FreedbReadResponse::computeDurations(const std::vector<wxString>& offsets)
{
    // 64 bits: a disc length near 2^31 seconds is far more frames than an int holds.
    std::vector<int64_t> frames;
    frames.reserve(offsets.size() + 1);
    for (const wxString& o : offsets)
        frames.push_back(HeaderNumber(o));
    // The disc length in seconds, at 75 frames a second, closes the last track.
    frames.push_back(HeaderNumber(m_discLength) * 75);
    // e.g. offsets 150 and 15150 with a disc length of 400 give frames 150, 15150 and 30000, so
    // durations of 200 and 198 seconds.
    for (size_t i = 0; i + 1 < frames.size(); ++i)
        m_durations.push_back(FormatSeconds((frames[i + 1] - frames[i]) / 75));
}

bool FreedbReadResponse::expect(XmcdReader& reader, const wchar_t* key, bool advance)
{
    if (advance)
        reader.next();
    return reader.key() == key;
}

bool FreedbReadResponse::readTitles(XmcdReader& reader)
{
    reader.next();
    while (reader.key() == wxS("TTITLE"))
    {
        // TTITLE indexes must run 0, 1, 2, ... with no gap or repeat, so TTITLE0 followed by
        // TTITLE2 fails.
        if (reader.index() != trackCount())
            return false;
        if (reader.split())
        {
            m_titles.push_back(reader.second());
            m_trackArtists.push_back(reader.first());
        }
        else
        {
            m_titles.push_back(reader.value());
            m_trackArtists.emplace_back();
        }
        reader.next();
    }
    // A record with no TTITLE fails.
    return trackCount() > 0;
}

bool FreedbReadResponse::readExtended(XmcdReader& reader)
{
    int count = 0;
    reader.next();
    while (reader.key() == wxS("EXTT"))
    {
        // EXTT indexes follow the same rule: 0, 1, 2, ... in order.
        if (reader.index() != count)
            return false;
        ++count;
        reader.next();
    }
    // At least one EXTT is required.
    return count > 0;
}
