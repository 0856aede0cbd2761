#pragma once

#include <string>
#include <vector>

// An xmcd record as a CDDB read reply sends it, line by line, so that a test changes
// only the lines it is about. The default is a two-track album: offsets 150 and
// 15000, a disc length of 400 seconds, "Song" and "Guest / Other".
struct FreedbRecord
{
    std::string status = "210 rock 7a09a709 CD database entry follows (until terminating `.')";
    std::vector<std::string> head = {"# xmcd", "#", "# Track frame offsets:"};
    std::vector<std::string> offsets = {"#\t150", "#\t15000"};
    std::string discLength = "# Disc length: 400 seconds";
    std::vector<std::string> rest = {"#", "# Revision: 1", "# Submitted via: Lumivox tests", "#"};
    std::string discId = "DISCID=7a09a709";
    std::string dtitle = "DTITLE=Some Artist / Some Album";
    std::string dyear = "DYEAR=1999";
    std::string dgenre = "DGENRE=Rock";
    std::vector<std::string> tracks = {"TTITLE0=Song", "TTITLE1=Guest / Other"};
    std::string extd = "EXTD= YEAR: 1999";
    std::vector<std::string> ext = {"EXTT0=", "EXTT1="};
    std::vector<std::string> tail = {"PLAYORDER=", "."};
    std::string lineEnd = "\n";

    std::string text() const
    {
        std::vector<std::string> lines = {status};
        for (const auto* part : {&head, &offsets})
            lines.insert(lines.end(), part->begin(), part->end());
        lines.push_back(discLength);
        lines.insert(lines.end(), rest.begin(), rest.end());
        for (const std::string* line : {&discId, &dtitle, &dyear, &dgenre})
            lines.push_back(*line);
        lines.insert(lines.end(), tracks.begin(), tracks.end());
        lines.push_back(extd);
        for (const auto* part : {&ext, &tail})
            lines.insert(lines.end(), part->begin(), part->end());
        std::string out;
        for (const std::string& line : lines)
            if (!line.empty())
                out += line + lineEnd;
        return out;
    }
};
