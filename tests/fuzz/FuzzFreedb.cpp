// A freedb reply as the client reads it (strict UTF-8 text) through the query and read
// parsers, the xmcd reader and the CDDB text helpers.
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "lookup/CddbText.h"
#include "lookup/FreedbQueryResponse.h"
#include "lookup/FreedbReadResponse.h"
#include "lookup/XmcdReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // wxString::FromUTF8 yields an empty string for bytes that are not valid UTF-8, so an empty
    // result from a non-empty input marks a refusal, while an empty input still goes through every
    // parser.
    const wxString reply = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    if (reply.empty() && size > 0)
        return 0; // not UTF-8: refused before any parser

    const FreedbQueryResponse query(reply);
    for (int i = 0; i < query.size(); ++i)
        (void)(query.genre(i) + query.discId(i) + query.artist(i) + query.album(i));

    const FreedbReadResponse read(reply);
    (void)(read.artist() + read.album() + read.year() + read.genre() + read.discLength());
    // Runs from -1 through trackCount inclusive, so each accessor is also asked for one index
    // below and one above the valid range; with 3 tracks it asks for -1, 0, 1, 2 and 3.
    for (int i = -1; i <= read.trackCount(); ++i)
        (void)(read.trackTitle(i) + read.trackArtist(i) + read.trackDuration(i) + wxString::Format(wxS("%d"), read.trackNumber(i)));

    XmcdReader reader(reply);
    while (reader.next())
        (void)(reader.key() + reader.value() + reader.first() + reader.second());

    Cddb::Lines lines(reply);
    std::wstring_view line;
    // Each line goes to every helper whether or not an earlier one matched, and all results are
    // dropped.
    while (lines.next(line))
    {
        Cddb::Match match;
        (void)Cddb::ParseMatch(line, match);
        std::wstring_view first, second;
        (void)Cddb::SplitTitle(line, first, second);
        (void)Cddb::IsCategory(line);
        (void)Cddb::IsDiscId(line);
        (void)Cddb::Number(line.substr(0, Cddb::DigitRun(line)));
        (void)Cddb::ToWx(line);
    }
    (void)Cddb::StatusCode(reply);
    // libFuzzer expects 0 from this entry point, and every input returns it, parsed or not.
    return 0;
}
