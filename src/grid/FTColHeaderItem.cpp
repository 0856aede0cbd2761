#include "grid/FTColHeaderItem.h"

#include <wx/defs.h>

namespace
{
constexpr int R = wxALIGN_RIGHT;

FTColHeaderItem Col(const wchar_t* title, int code, int width, bool visible = false, bool readOnly = false,
                    int align = 0)
{
    return FTColHeaderItem{wxString(title), code, visible, width, 0, readOnly, align};
}

FTColHeaderItem Separator(const wchar_t* title = L"")
{
    return FTColHeaderItem{wxString(title), 47, false, 0, 0, false, 0};
}
} // namespace

std::vector<FTColHeaderItem> GeneralColumnTable()
{
    return {
        Col(L"Filename", 0, 210, true),
        Col(L"Title", 7, 210, true),
        Col(L"Artist", 8, 140, true),
        Col(L"Album", 9, 140, true),
        Col(L"Year", 10, 35, true, false, R),
        Col(L"Genre", 11, 56, true),
        Col(L"Track", 12, 35, true, false, R),
        Col(L"Comment", 13, 175, true),
        Separator(),
        Col(L"Directory", 1, 210, false, true),
        Col(L"Duration", 2, 45, false, true, R),
        Col(L"Bitrate", 3, 50, false, true, R),
        Col(L"Mode", 4, 49, false, true),
        Col(L"Frequency", 5, 55, false, true, R),
        Col(L"File size", 6, 49, false, true, R),
        Separator(L"more"),
        Col(L"Content group", 22, 140),
        Col(L"Subtitle", 23, 140),
        Col(L"Band", 24, 140),
        Col(L"Conductor", 25, 140),
        Col(L"Remixed by", 26, 140),
        Separator(),
        Col(L"Original artist", 27, 140),
        Col(L"Composer", 28, 140),
        Col(L"Original album", 29, 140),
        Col(L"Original year", 30, 140, false, false, R),
        Col(L"Writer", 14, 140),
        Col(L"Original writer", 31, 140),
        Separator(),
        Col(L"Encoded by", 32, 140),
        Col(L"Publisher", 33, 140),
        Col(L"Copyright", 34, 140),
        Col(L"FileOwner", 35, 140),
        Separator(),
        Col(L"Original filename", 17, 210),
        Col(L"BPM", 19, 25, false, false, R),
        Col(L"Play counter", 20, 65, false, false, R),
        Col(L"Rating", 21, 60),
        Col(L"Art", 16, 20, false, true),
        Col(L"Lyrics", 15, 20, false, true),
        Separator(),
        Col(L"Audio file web page", 36, 140),
        Col(L"Artist web page", 37, 140),
        Col(L"Audio source web page", 38, 140),
        Col(L"Commercial info web page", 39, 140),
        Col(L"Copyright info web page", 40, 140),
        Col(L"Publisher web page", 41, 140),
        Col(L"Payment web page", 42, 140),
    };
}

std::vector<FTColHeaderItem> Id3v1ColumnTable()
{
    // The same records as in the general set, in the ID3v1 order.
    static const int codes[] = {0, 7, 8, 9, 10, 11, 12, 13, 47, 14, 16, 15, 47, 1, 2, 3, 4, 5, 6};
    const std::vector<FTColHeaderItem> general = GeneralColumnTable();
    std::vector<FTColHeaderItem> out;
    for (int code : codes)
    {
        if (code == 47)
        {
            out.push_back(Separator());
            continue;
        }
        for (const FTColHeaderItem& item : general)
            if (item.code == code)
            {
                out.push_back(item);
                break;
            }
    }
    return out;
}

FTColHeaderStaticArray ViewOf(std::vector<FTColHeaderItem>& records)
{
    return FTColHeaderStaticArray{static_cast<int>(records.size()), records.data()};
}
