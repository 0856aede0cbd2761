// Parses freedb replies at the size limit of a text reply (0x80000 characters) and
// prints the times.
//
// Usage: bench_lookup
// Three replies: a query list of some 15,000 matches; a record of some 35,000 track
// titles; a record whose one title is continued over 20,000 lines.
#include <cstdio>
#include <string>
#include <wx/init.h>

#include "BenchSupport.h"
#include "lookup/FreedbQueryResponse.h"
#include "lookup/FreedbReadResponse.h"

namespace
{

constexpr size_t Limit = 0x80000;

std::string RecordHead(int tracks)
{
    std::string s = "210 rock 7a09a709 CD database entry follows (until terminating `.')\n# xmcd\n#\n"
                    "# Track frame offsets:\n";
    for (int i = 0; i < tracks; ++i)
        s += "#\t" + std::to_string(150 + 15000 * i) + "\n";
    s += "#\n# Disc length: 99999 seconds\n#\nDISCID=7a09a709\nDTITLE=Some Artist / Some Album\nDYEAR=1999\n"
         "DGENRE=Rock\n";
    return s;
}

// Adds lines while the text stays within the limit, then the end.
template <class Line>
std::string Fill(std::string text, const std::string& end, Line line, int& count)
{
    count = 0;
    for (;;)
    {
        const std::string next = line(count);
        if (text.size() + next.size() + end.size() > Limit)
            return text + end;
        text += next;
        ++count;
    }
}

void Report(const char* name, int lines, size_t chars, double seconds, bool ok)
{
    std::printf("%-36s %6d lines %7zu chars  %7.1f ms%s\n", name, lines, chars, seconds * 1000, ok ? "" : "  FAILED");
}

} // namespace

int main()
{
    wxInitializer init;
    int count = 0;

    const std::string list = Fill("211 Found inexact matches, list follows (until terminating `.')\r\n", ".\r\n",
                                  [](int i) {
                                      char line[64];
                                      std::snprintf(line, sizeof line, "rock %08x AC/DC / Album %d\r\n", i, i);
                                      return std::string(line);
                                  },
                                  count);
    const wxString listText = wxString::FromUTF8(list.c_str());
    int matches = 0;
    double t = Seconds([&] { matches = FreedbQueryResponse(listText).size(); });
    Report("query list", count, listText.length(), t, matches == count);

    // Offsets for the first 1000 tracks; the rest get no duration.
    const std::string head = RecordHead(1000);
    int tracks = 0;
    const std::string many = Fill(
        head, "EXTD=\nEXTT0=\n.\n",
        [](int i) { return "TTITLE" + std::to_string(i) + (i % 4 ? "=T\n" : "=G / T\n"); }, tracks);
    const wxString manyText = wxString::FromUTF8(many.c_str());
    int read = 0;
    t = Seconds([&] { read = FreedbReadResponse(manyText).trackCount(); });
    Report("record, many titles", tracks, manyText.length(), t, read == tracks);

    int pieces = 0;
    const std::string piece = "a continued title";
    const std::string continued = Fill(RecordHead(1), "EXTD=\nEXTT0=\n.\n",
                                       [&](int) { return "TTITLE0=" + piece + "\n"; }, pieces);
    const wxString continuedText = wxString::FromUTF8(continued.c_str());
    size_t length = 0;
    t = Seconds([&] { length = FreedbReadResponse(continuedText).trackTitle(0).length(); });
    Report("record, one title over many lines", pieces, continuedText.length(), t,
           length == size_t(pieces) * piece.size());
    return 0;
}
