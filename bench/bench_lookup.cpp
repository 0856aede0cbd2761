// Parses freedb replies at the size limit of a text reply (0x80000 characters) and
// hostile XML replies at the size caps of their clients, and prints the times; with
// --grids (on a display) times the lookup grids.
//
// Usage: bench_lookup
//        xvfb-run -a bench_lookup --grids
// Three freedb replies: a query list of some 15,000 matches; a record of some 35,000
// track titles; a record whose one title is continued over 20,000 lines.
//
// The XML shapes (each up to its cap: 2 MiB for Discogs and the store, 4 MiB for
// MusicBrainz), through the same entry points as a reply of the server's: deep
// nesting, wide lists, a million siblings, siblings of each kind up to the bound of
// elements, each kind MusicBrainz bounds at its bound, elements with as many attributes
// as allowed and one with far more, texts in many pieces (lines, entity references),
// entities declared and referred to from attributes, and a release of as many tracks
// as the cap holds and of 100,000. Each prints the CPU time of its parse
// (goal: under 0.5 s on one core) and the memory the parsed document holds.
//
// --grids: making the durations of 100 generated files of four minutes exact (the
// most the lookup command hands over) and a second call, which reads no file; then
// the albums grid filled with the query list's matches and the found grid with the
// record's tracks. Each is timed on its first run and as the best of three after it.
// Then each grid with one text as long as a reply or a file may hold in view: a freedb
// title that fills the reply, a MusicBrainz track title of a million characters, a
// match's artist of 400,000 characters and a file's title of a million: the fill, a
// repaint and a click on the other row (best of three, with the CPU time of the GUI
// thread). The files are made in a private temporary folder that is removed at the end.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <musicbrainz5/Metadata.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/xml/xml.h>

#include "BenchDisplay.h"
#include "BenchSupport.h"
#include "Mp3Maker.h"
#include "PaintCount.h"
#include "core/CoreSession.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "lookup/AmazonCoverLookup.h"
#include "lookup/DiscogsCoverLookup.h"
#include "lookup/FreedbQueryResponse.h"
#include "lookup/FreedbReadResponse.h"
#include "lookup/MusicBrainzClient.h"
#include "lookup/MusicBrainzResponses.h"
#include "lookup/XmlReply.h"
#include "lookupui/DiskIdGrid.h"
#include "lookupui/FoundAlbumGrid.h"
#include "lookupui/PresentAlbumGrid.h"
#include "tag/MP3File.h"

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

// `head`, then `piece(i)` for i = 0, 1, ... while the whole stays within `cap`, then
// `tail`; `count` gets the number of pieces.
std::string Shape(const std::string& head, const std::function<std::string(int)>& piece, const std::string& tail,
                  size_t cap, int& count)
{
    std::string s = head;
    count = 0;
    for (;;)
    {
        const std::string next = piece(count);
        if (s.size() + next.size() + tail.size() > cap)
            return s + tail;
        s += next;
        ++count;
    }
}

void Report(const char* name, int lines, size_t chars, double seconds, bool ok)
{
    std::printf("%-36s %6d lines %7zu chars  %7.1f ms%s\n", name, lines, chars, seconds * 1000, ok ? "" : "  FAILED");
}

// The query list of as many matches as the limit allows.
wxString QueryList(int& count)
{
    return wxString::FromUTF8(Shape("211 Found inexact matches, list follows (until terminating `.')\r\n",
                                    [](int i) {
                                        char line[64];
                                        std::snprintf(line, sizeof line, "rock %08x AC/DC / Album %d\r\n", i, i);
                                        return std::string(line);
                                    },
                                    ".\r\n", Limit, count)
                                  .c_str());
}

// A record of as many track titles as the limit allows; offsets for the first 1000
// tracks, the rest get no duration.
wxString ManyTitles(int& count)
{
    return wxString::FromUTF8(
        Shape(RecordHead(1000), [](int i) { return "TTITLE" + std::to_string(i) + (i % 4 ? "=T\n" : "=G / T\n"); },
              "EXTD=\nEXTT0=\n.\n", Limit, count)
            .c_str());
}

std::string Repeat(const std::string& piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

std::string Attributes(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += " a" + std::to_string(i) + "=\"v\"";
    return s;
}

// The bytes the heap has handed out and not had back.
double HeapMiB()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024 * 1024);
}

void ReportXml(const char* name, int pieces, size_t bytes, double cpu, double keptMiB, bool accepted)
{
    std::printf("%-44s %7d pieces %8zu bytes  %7.1f ms CPU %6.1f MiB kept  %s%s\n", name, pieces, bytes,
                cpu * 1000, keptMiB, accepted ? "parsed" : "refused", cpu < 0.5 ? "" : "  OVER 0.5 s");
}

// A Discogs or store reply through the XML entry point of HttpClient::getXml and the
// lookup's parser.
void TimeCoverReply(const char* name, const std::string& reply, int pieces)
{
    bool accepted = false;
    const double before = HeapMiB();
    wxXmlDocument doc;
    const double cpu = CpuSeconds([&] {
        accepted = XmlReply::Load(reply, doc);
        if (accepted)
        {
            DiscogsCoverLookup discogs{wxString(), HttpOptions()};
            AmazonCoverLookup store{LookupSettings(), HttpOptions()};
            accepted = discogs.parseRelease(doc) || store.parseReply(doc);
        }
    });
    ReportXml(name, pieces, reply.size(), cpu, HeapMiB() - before, accepted);
}

// A MusicBrainz reply through the client's parse entry point and both responses.
void TimeMusicBrainzReply(const char* name, const std::string& reply, int pieces, int trackCount = 1)
{
    bool accepted = false;
    const double before = HeapMiB();
    std::unique_ptr<MusicBrainz5::CMetadata> metadata;
    const double cpu = CpuSeconds([&] {
        metadata = MusicBrainzClient::Parse(reply);
        accepted = metadata != nullptr;
        if (accepted)
        {
            MusicBrainzQueryResponse query(*metadata);
            MusicBrainzReadResponse release(*metadata, std::string(), trackCount);
            if (trackCount > 1)
                accepted = release.trackCount() == trackCount;
        }
    });
    ReportXml(name, pieces, reply.size(), cpu, HeapMiB() - before, accepted);
}

void ParseHostileXml()
{
    const size_t coverCap = HttpOptions().maxTextBytes;
    const size_t mbCap = MusicBrainzClient::MaxReplyBytes;
    const int depth = XmlReply::MaxDepth;
    const int attrs = XmlReply::MaxAttributes;
    int n = 0;
    std::string r;

    std::printf("\nXML replies (Discogs and store: %zu bytes at most; MusicBrainz: %zu)\n", coverCap, mbCap);
    r = Shape("<resp stat=\"ok\">", [](int) { return std::string("<a>"); }, "", coverCap, n);
    TimeCoverReply("Discogs, nested to the cap", r, n);
    // The root and 254 levels above the wide one.
    r = Shape("<resp stat=\"ok\">" + Repeat("<a>", depth - 2), [](int) { return std::string("<b/>"); },
              Repeat("</a>", depth - 2) + "</resp>", coverCap, n);
    TimeCoverReply("Discogs, 256 levels, wide at the last", r, n);
    r = Shape("<resp stat=\"ok\"><release><images>",
              [](int i) {
                  return "<image type=\"secondary\" uri=\"http://d/" + std::to_string(i) +
                         ".jpg\" uri150=\"\" height=\"600\" width=\"600\"/>";
              },
              "</images></release></resp>", coverCap, n);
    TimeCoverReply("Discogs, images", r, n);
    r = Shape("<ItemLookupResponse><Items><Item>",
              [](int i) {
                  return "<LargeImage><URL>http://s/" + std::to_string(i) +
                         ".jpg</URL><Height>500</Height><Width>500</Width></LargeImage>";
              },
              "</Item></Items></ItemLookupResponse>", coverCap, n);
    TimeCoverReply("store, size elements", r, n);
    r = Shape("<resp stat=\"ok\">", [&](int) { return "<a" + Attributes(attrs) + "/>"; }, "</resp>", coverCap, n);
    TimeCoverReply("Discogs, elements of 64 attributes", r, n);
    r = Shape("<resp stat=\"ok\"", [](int i) { return " a" + std::to_string(i) + "=\"\""; }, "/>", coverCap, n);
    TimeCoverReply("Discogs, one element of all attributes", r, n);
    r = Shape("<resp stat=\"ok\"><release><notes>", [](int) { return std::string("a\n"); },
              "</notes></release></resp>", coverCap, n);
    TimeCoverReply("Discogs, a text of many lines", r, n);
    r = Shape("<resp stat=\"ok\"><release><notes>", [](int) { return std::string("a&amp;"); },
              "</notes></release></resp>", coverCap, n);
    TimeCoverReply("Discogs, a text of many references", r, n);
    // An entity of 1000 bytes referred to from attribute values, within expat's limit
    // of amplification: some 40 MB expanded, were it read.
    const std::string entity = "<?xml version=\"1.0\"?><!DOCTYPE resp [<!ENTITY e \"" + std::string(1000, 'e') +
                               "\">]><resp stat=\"ok\">";
    r = Shape(entity, [](int) { return std::string("<i v=\"&e;\"/>"); }, "</resp>", 500000, n);
    TimeCoverReply("Discogs, entities in attributes (500 KB)", r, n);
    r = Shape(entity, [](int) { return std::string("<i v=\"&e;\"/>"); }, "</resp>", coverCap, n);
    TimeCoverReply("Discogs, entities in attributes", r, n);
    // Siblings up to the bound of elements (the root is one).
    r = "<resp stat=\"ok\">" + Repeat("<a/>", XmlReply::MaxElements - 1) + "</resp>";
    TimeCoverReply("Discogs, siblings to the bound of elements", r, XmlReply::MaxElements - 1);

    const std::string mbHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><metadata "
                               "xmlns=\"http://musicbrainz.org/ns/mmd-2.0#\">";
    r = Shape(mbHead, [](int) { return std::string("<a>"); }, "", mbCap, n);
    TimeMusicBrainzReply("MusicBrainz, nested to the cap", r, n);
    r = Shape(mbHead + Repeat("<a>", depth - 2), [](int) { return std::string("<b/>"); },
              Repeat("</a>", depth - 2) + "</metadata>", mbCap, n);
    TimeMusicBrainzReply("MusicBrainz, 256 levels, wide at the last", r, n);
    r = Shape(mbHead + "<release-list>", [](int) { return std::string("<x/>"); }, "</release-list></metadata>",
              mbCap, n);
    TimeMusicBrainzReply("MusicBrainz, wide", r, n);
    r = Shape(mbHead, [](int) { return std::string("<a/>"); }, "</metadata>", mbCap, n);
    TimeMusicBrainzReply("MusicBrainz, a million siblings", r, n);
    // Siblings of each kind the library builds an object or a list item of, up to the
    // bound of elements: the most of them a reply within the limits can hold.
    struct Siblings
    {
        const char* name;
        std::string head;   // its elements: `inHead`
        int inHead;
        std::string piece;
        std::string tail;
    };
    const Siblings siblings[] = {
        {"MusicBrainz, siblings under the root", mbHead, 1, "<a/>", "</metadata>"},
        {"MusicBrainz, empty releases in a list", mbHead + "<release-list>", 2, "<release/>",
         "</release-list></metadata>"},
        {"MusicBrainz, empty tracks in a list",
         mbHead + "<release><medium-list><medium><track-list>", 5, "<track/>",
         "</track-list></medium></medium-list></release></metadata>"},
        {"MusicBrainz, empty name credits", mbHead + "<release><artist-credit>", 3, "<name-credit/>",
         "</artist-credit></release></metadata>"},
        {"MusicBrainz, empty media in a list", mbHead + "<release><medium-list>", 3, "<medium/>",
         "</medium-list></release></metadata>"},
    };
    for (const Siblings& sib : siblings)
    {
        const int count = XmlReply::MaxElements - sib.inHead;
        r = sib.head + Repeat(sib.piece, count) + sib.tail;
        TimeMusicBrainzReply(sib.name, r, count);
    }
    // Each counted kind at its bound, empty: the most objects per byte of the reply.
    const std::string inRelease = mbHead + "<release><medium-list><medium><track-list><track>";
    const std::string inReleaseEnd = "</track></track-list></medium></medium-list></release></metadata>";
    const struct
    {
        const char* kind;
        std::string head;
        std::string tail;
    } places[] = {
        {"release", mbHead + "<release-list>", "</release-list></metadata>"},
        {"medium", mbHead + "<release><medium-list>", "</medium-list></release></metadata>"},
        {"track", mbHead + "<release><medium-list><medium><track-list>",
         "</track-list></medium></medium-list></release></metadata>"},
        {"recording", inRelease, inReleaseEnd},
        {"name-credit", mbHead + "<release><artist-credit>", "</artist-credit></release></metadata>"},
    };
    for (const XmlReply::Counted& c : MusicBrainzClient::ReplyBounds().counted)
        for (const auto& place : places)
            if (std::strcmp(place.kind, c.name) == 0)
            {
                const std::string name = std::string("MusicBrainz, ") + c.name + " at its bound";
                r = place.head + Repeat("<" + std::string(c.name) + "/>", c.most) + place.tail;
                TimeMusicBrainzReply(name.c_str(), r, c.most);
            }
    r = Shape(mbHead + "<release-list>",
              [](int i) { return "<release id=\"" + std::to_string(i) + "\"><title>t</title></release>"; },
              "</release-list></metadata>", mbCap, n);
    TimeMusicBrainzReply("MusicBrainz, releases", r, n);
    r = Shape(mbHead, [&](int) { return "<a" + Attributes(attrs) + "/>"; }, "</metadata>", mbCap, n);
    TimeMusicBrainzReply("MusicBrainz, elements of 64 attributes", r, n);
    r = Shape("<?xml version=\"1.0\"?><!DOCTYPE metadata [<!ENTITY e \"" + std::string(1000, 'e') +
                  "\">]><metadata>",
              [](int) { return std::string("<a v=\"&e;\"/>"); }, "</metadata>", mbCap, n);
    TimeMusicBrainzReply("MusicBrainz, entities in attributes", r, n);
    r = Shape("<metadata", [](int i) { return " a" + std::to_string(i) + "=\"\""; }, "/>", mbCap, n);
    TimeMusicBrainzReply("MusicBrainz, one element of all attributes", r, n);
    r = Shape(mbHead + "<release><title>", [](int) { return std::string("a\n"); }, "</title></release></metadata>",
              mbCap, n);
    TimeMusicBrainzReply("MusicBrainz, a text of many lines", r, n);
    // A release of many tracks as the service sends them (ids, a recording and its
    // artist credit): as many as the cap holds, and 100,000.
    const auto track = [](int i) {
        char id[40];
        std::snprintf(id, sizeof id, "%08x-0000-4000-8000-%012x", i, i);
        const std::string n = std::to_string(i + 1);
        return std::string("<track id=\"") + id + "\"><position>" + n + "</position><number>" + n +
               "</number><length>180000</length><recording id=\"" + id + "\"><title>Title " + n +
               "</title><length>180000</length><artist-credit><name-credit><artist "
               "id=\"24f1766e-9635-4d58-a4d4-9413f9f98a4c\"><name>Johann Sebastian Bach</name><sort-name>Bach, "
               "Johann Sebastian</sort-name></artist></name-credit></artist-credit></recording></track>";
    };
    const std::string release =
        mbHead + "<release id=\"r\"><title>Box</title><medium-list count=\"1\"><medium><position>1</position>"
                 "<track-list>";
    const std::string releaseEnd = "</track-list></medium></medium-list></release></metadata>";
    r = Shape(release, track, releaseEnd, mbCap, n);
    TimeMusicBrainzReply("MusicBrainz, a release of all tracks", r, n, n);
    const int tracks = 100000;
    r = release;
    for (int i = 0; i < tracks; ++i)
        r += track(i);
    r += releaseEnd;
    if (r.size() <= mbCap)
        TimeMusicBrainzReply("MusicBrainz, a release of 100,000 tracks", r, tracks, tracks);
    else
        std::printf("%-44s %7d pieces %8zu bytes  over the cap: refused as it arrives, never parsed\n",
                    "MusicBrainz, a release of 100,000 tracks", tracks, r.size());
}

int ParseReplies()
{
    wxInitializer init;
    int count = 0;

    const wxString listText = QueryList(count);
    int matches = 0;
    double t = Seconds([&] { matches = FreedbQueryResponse(listText).size(); });
    Report("query list", count, listText.length(), t, matches == count);

    int tracks = 0;
    const wxString manyText = ManyTitles(tracks);
    int read = 0;
    t = Seconds([&] { read = FreedbReadResponse(manyText).trackCount(); });
    Report("record, many titles", tracks, manyText.length(), t, read == tracks);

    int pieces = 0;
    const std::string piece = "a continued title";
    const std::string continued = Shape(RecordHead(1), [&](int) { return "TTITLE0=" + piece + "\n"; },
                                        "EXTD=\nEXTT0=\n.\n", Limit, pieces);
    const wxString continuedText = wxString::FromUTF8(continued.c_str());
    size_t length = 0;
    t = Seconds([&] { length = FreedbReadResponse(continuedText).trackTitle(0).length(); });
    Report("record, one title over many lines", pieces, continuedText.length(), t,
           length == size_t(pieces) * piece.size());

    ParseHostileXml();
    return 0;
}

// A grid painted again now: its CPU and wall-clock seconds, best of three, and whether
// it was painted each time.
struct Repaint
{
    double cpu = 1e9;
    double wall = 1e9;
    bool painted = true;
};

Repaint TimeRepaints(wxGrid& grid, const std::function<void()>& change)
{
    Repaint best;
    PaintCount counted(grid.GetGridWindow());
    int& paints = counted.paints;
    for (int i = 0; i < 3; ++i)
    {
        const int before = paints;
        const double cpu0 = ThreadCpuSeconds();
        const double wall = Seconds([&] {
            change();
            grid.Refresh();
            grid.Update();
        });
        best.cpu = std::min(best.cpu, ThreadCpuSeconds() - cpu0);
        best.wall = std::min(best.wall, wall);
        best.painted = best.painted && paints > before;
    }
    return best;
}

void ReportFill(const char* what, size_t chars, double seconds)
{
    std::printf("%-46s %8zu chars  %7.1f ms\n", what, chars, seconds * 1000);
}

void ReportRepaint(const char* what, size_t chars, const Repaint& r)
{
    std::printf("%-46s %8zu chars  %7.1f ms CPU %7.1f ms%s\n", what, chars, r.cpu * 1000, r.wall * 1000,
                r.painted ? "" : "  (NOT PAINTED)");
}

// A reply whose one text is as long as the reply may be: each grid painted again with
// it in view, and a click on the other row.
void TimeLongTexts(DiskIdGrid& albums, FoundAlbumGrid& found, PresentAlbumGrid& present, const std::string& folder)
{
    std::printf("\nLong texts in view, %s (goal: each fill, repaint and click under 50 ms, whatever the "
                "length)\n",
                MachineLoad().c_str());

    // freedb: a record whose first title fills the reply.
    const std::string head = RecordHead(2);
    const std::string tail = "TTITLE1=Short\nEXTD=\nEXTT0=\nEXTT1=\n.\n";
    const std::string record =
        head + "TTITLE0=" + std::string(Limit - head.size() - tail.size() - 9, 'x') + "\n" + tail;
    const FreedbReadResponse freedbRead(wxString::FromUTF8(record.c_str()));
    double fill = Seconds([&] { found.setResponse(freedbRead); });
    const size_t freedbTitle = found.GetCellValue(0, 0).length();
    ReportFill("found grid, freedb title: filled", freedbTitle, fill);
    ReportRepaint("found grid, freedb title: repaint", freedbTitle, TimeRepaints(found, [] {}));
    int row = 0;
    ReportRepaint("found grid, freedb title: click", freedbTitle,
                  TimeRepaints(found, [&] { found.SelectRow(row = 1 - row); }));

    // MusicBrainz: a release whose track title has a million characters.
    const std::string release =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><metadata xmlns=\"http://musicbrainz.org/ns/mmd-2.0#\">"
        "<release id=\"r\"><title>Box</title><medium-list count=\"1\"><medium><position>1</position><track-list>"
        "<track id=\"t1\"><position>1</position><number>1</number><recording id=\"r1\"><title>" +
        std::string(1000000, 'm') +
        "</title></recording></track><track id=\"t2\"><position>2</position><number>2</number>"
        "<recording id=\"r2\"><title>Short</title></recording></track></track-list></medium></medium-list>"
        "</release></metadata>";
    const std::unique_ptr<MusicBrainz5::CMetadata> metadata = MusicBrainzClient::Parse(release);
    if (metadata)
    {
        const MusicBrainzReadResponse mbRead(*metadata, std::string(), 2);
        fill = Seconds([&] { found.setResponse(mbRead); });
        const size_t mbTitle = found.GetCellValue(0, 0).length();
        ReportFill("found grid, MusicBrainz title: filled", mbTitle, fill);
        ReportRepaint("found grid, MusicBrainz title: repaint", mbTitle, TimeRepaints(found, [] {}));
        ReportRepaint("found grid, MusicBrainz title: click", mbTitle,
                      TimeRepaints(found, [&] { found.SelectRow(row = 1 - row); }));
    }
    else
        std::printf("the MusicBrainz release was refused\n");
    found.clearRows();

    // freedb: a match whose artist has 400,000 characters.
    const std::string list = "211 Found inexact matches, list follows (until terminating `.')\r\nrock 00000001 " +
                             std::string(400000, 'a') + " / Album\r\nrock 00000002 Band / Other\r\n.\r\n";
    const FreedbQueryResponse query(wxString::FromUTF8(list.c_str()));
    fill = Seconds([&] { albums.setResponse(query, wxS("00000000")); });
    const size_t artist = albums.GetCellValue(0, DiskIdGrid::ArtistCol).length();
    ReportFill("albums grid, artist: filled", artist, fill);
    ReportRepaint("albums grid, artist: repaint", artist, TimeRepaints(albums, [] {}));
    ReportRepaint("albums grid, artist: click", artist,
                  TimeRepaints(albums, [&] { albums.SelectRow(row = 1 - row); }));
    albums.clearRows();

    // The user's file whose title is a pasted text of a megabyte.
    CoreSession session;
    if (session.collection().fill(wxString::FromUTF8(folder.c_str()), false))
    {
        session.changer().setValid(CommonTag, wxString(wxS('p'), 1000000), 0, MP3FieldCode::Title,
                                   FilesChanger::Expand::None);
        VectorSelFnums two;
        two.fnums() = {0, 1};
        fill = Seconds([&] { present.setFiles(two); });
        const size_t title = present.GetCellValue(0, present.colHeader().col(MP3FieldCode::Title)).length();
        ReportFill("present grid, the file's title: filled", title, fill);
        ReportRepaint("present grid, the file's title: repaint", title, TimeRepaints(present, [] {}));
        ReportRepaint("present grid, the file's title: click", title,
                      TimeRepaints(present, [&] { present.SelectRow(row = 1 - row); }));
        present.clearRows();
    }
}

constexpr int kFiles = 100;
// Four minutes of MPEG-1 Layer III frames of 1152 samples at 44.1 kHz.
constexpr int kFramesPerFile = 240 * 44100 / 1152;

int TimeGrids(char* program)
{
    namespace fs = std::filesystem;
    // The toolkit sees no option of ours.
    char* args[] = {program, nullptr};
    if (!StartDisplayApp(1, args, "bench_lookup --grids"))
        return 2;
    const std::string folder = MakeBenchFolder();
    if (folder.empty())
        return 1;
    std::printf("making %d files of four minutes in %s ...\n", kFiles, folder.c_str());
    const std::string audio = mp3maker::MpegFrames(kFramesPerFile);
    for (int i = 0; i < kFiles; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.mp3", i);
        std::ofstream out(fs::path(folder) / name, std::ios::binary);
        const std::string tag = mp3maker::Id3v23({{"TIT2", "Song " + std::to_string(i)}});
        out.write(tag.data(), std::streamsize(tag.size()));
        out.write(audio.data(), std::streamsize(audio.size()));
    }

    HeadlessProgress progress;
    ProgressUi::Install(&progress);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"), wxDefaultPosition, wxSize(1000, 700));
    auto* albums = new DiskIdGrid(frame);
    auto* found = new FoundAlbumGrid(frame);
    auto* present = new PresentAlbumGrid(frame);
    frame->Show();
    wxYield();

    // A new session per run: every file's duration starts inexact.
    int exact = 0;
    int inexactAgain = -1;
    int firstDuration = 0;
    double again = 0;
    const Timing durations = FirstAndBest([&] {
        CoreSession session;
        if (!session.collection().fill(wxString::FromUTF8(folder.c_str()), false))
            return 0.0;
        VectorSelFnums all;
        for (int i = 0; i < session.collection().count(); ++i)
            all.fnums().push_back(i);
        present->setFiles(all);
        const double s = Seconds([&] { present->calcDurations(); });
        exact = 0;
        for (int fnum : all.fnums())
            exact += session.changer().file(fnum)->isDurationExact();
        inexactAgain = kFiles - exact;
        firstDuration = session.changer().file(0)->duration();
        again = Seconds([&] { present->calcDurations(); });
        present->clearRows();
        return s;
    });

    int count = 0;
    const FreedbQueryResponse matches(QueryList(count));
    const Timing albumsFill =
        FirstAndBest([&] { return Seconds([&] { albums->setResponse(matches, wxS("00000000")); }); });
    const FreedbReadResponse tracks(ManyTitles(count));
    const Timing foundFill = FirstAndBest([&] { return Seconds([&] { found->setResponse(tracks); }); });

    std::printf("calcDurations, %d files of four minutes: first %.3f s, warm %.3f s (%d made exact, the first "
                "%d ms; goal under 1.5 s)\n",
                kFiles, durations.first, durations.best, exact, firstDuration);
    std::printf("calcDurations again: %.6f s (%d files left to scan: it reads none)\n", again, inexactAgain);
    std::printf("albums grid, %d matches: first %.3f s, warm %.3f s (goal under 1 s)\n", albums->GetNumberRows(),
                albumsFill.first, albumsFill.best);
    std::printf("found grid, %d tracks: first %.3f s, warm %.3f s (goal under 1 s)\n", found->GetNumberRows(),
                foundFill.first, foundFill.best);

    TimeLongTexts(*albums, *found, *present, folder);

    frame->Destroy();
    wxYield();
    ProgressUi::Uninstall(&progress);
    std::error_code ec;
    fs::remove_all(folder, ec);
    wxEntryCleanup();
    return exact == kFiles && inexactAgain == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--grids")
        return TimeGrids(argv[0]);
    return ParseReplies();
}
