#include "tag/Id3v2FrameIds.h"

#include "tag/Id3v2Frames.h"

#include <algorithm>
#include <cwchar>
#include <wx/debug.h>

namespace
{
template <class F>
TagId3v2Frame* Create(MP3FieldCode code, Id3v2Version ver)
{
    return new F(code, ver);
}

const FrameCreator T = &Create<TagId3v2FrameT>;
const FrameCreator TCON = &Create<TagId3v2FrameTCON>;
const FrameCreator Numeric = &Create<TagId3v2FrameNumeric>;
const FrameCreator PCNT = &Create<TagId3v2FramePCNT>;
const FrameCreator POPM = &Create<TagId3v2FramePOPM>;
const FrameCreator W = &Create<TagId3v2FrameW>;
const FrameCreator COMM = &Create<TagId3v2FrameCOMM>;
const FrameCreator APIC = &Create<TagId3v2FrameAPIC>;
const FrameCreator USLT = &Create<TagId3v2FrameUSLT>;
const FrameCreator TXXX = &Create<TagId3v2FrameTXXX>;
const FrameCreator WXXX = &Create<TagId3v2FrameWXXX>;
const FrameCreator UFID = &Create<TagId3v2FrameUFID>;
const FrameCreator MCDI = &Create<TagId3v2FrameMCDI>;
} // namespace

const FrameIdReadRow FrameIdReadTable[40] = {
    {L"APIC", APIC, 16}, {L"COMM", COMM, 13}, {L"MCDI", MCDI, 46}, {L"PCNT", PCNT, 20},
    {L"POPM", POPM, 21}, {L"TALB", T, 9},     {L"TBPM", T, 19},    {L"TCOM", T, 28},
    {L"TCON", TCON, 11}, {L"TCOP", T, 34},    {L"TENC", T, 32},    {L"TEXT", T, 14},
    {L"TIT1", T, 22},    {L"TIT2", T, 7},     {L"TIT3", T, 23},    {L"TLEN", Numeric, 18},
    {L"TOAL", T, 29},    {L"TOFN", T, 17},    {L"TOLY", T, 31},    {L"TOPE", T, 27},
    {L"TORY", T, 30},    {L"TOWN", T, 35},    {L"TPE1", T, 8},     {L"TPE2", T, 24},
    {L"TPE3", T, 25},    {L"TPE4", T, 26},    {L"TPUB", T, 33},    {L"TRCK", T, 12},
    {L"TXXX", TXXX, 44}, {L"TYER", T, 10},    {L"UFID", UFID, 45}, {L"USLT", USLT, 15},
    {L"WCOM", W, 39},    {L"WCOP", W, 40},    {L"WOAF", W, 36},    {L"WOAR", W, 37},
    {L"WOAS", W, 38},    {L"WPAY", W, 42},    {L"WPUB", W, 41},    {L"WXXX", WXXX, 43},
};

const FrameIdReadRow FrameIdReadTable22[38] = {
    {L"CNT", PCNT, 20}, {L"COM", COMM, 13}, {L"MCI", MCDI, 46},   {L"PIC", APIC, 16},
    {L"POP", POPM, 21}, {L"TAL", T, 9},     {L"TBP", T, 19},      {L"TCM", T, 28},
    {L"TCO", TCON, 11}, {L"TCR", T, 34},    {L"TEN", T, 32},      {L"TLE", Numeric, 18},
    {L"TOA", T, 27},    {L"TOF", T, 17},    {L"TOL", T, 31},      {L"TOR", T, 30},
    {L"TOT", T, 29},    {L"TP1", T, 8},     {L"TP2", T, 24},      {L"TP3", T, 25},
    {L"TP4", T, 26},    {L"TPB", T, 33},    {L"TRK", T, 12},      {L"TT1", T, 22},
    {L"TT2", T, 7},     {L"TT3", T, 23},    {L"TXT", T, 14},      {L"TXX", TXXX, 44},
    {L"TYE", T, 10},    {L"UFI", UFID, 45}, {L"ULT", USLT, 15},   {L"WAF", W, 36},
    {L"WAR", W, 37},    {L"WAS", W, 38},    {L"WCM", W, 39},      {L"WCP", W, 40},
    {L"WPB", W, 41},    {L"WXX", WXXX, 43},
};

const wchar_t* const FrameIdWriteTable[40] = {
    L"TIT2", L"TPE1", L"TALB", L"TYER", L"TCON", L"TRCK", L"COMM", L"TEXT", L"USLT", L"APIC",
    L"TOFN", L"TLEN", L"TBPM", L"PCNT", L"POPM", L"TIT1", L"TIT3", L"TPE2", L"TPE3", L"TPE4",
    L"TOPE", L"TCOM", L"TOAL", L"TORY", L"TOLY", L"TENC", L"TPUB", L"TCOP", L"TOWN", L"WOAF",
    L"WOAR", L"WOAS", L"WCOM", L"WCOP", L"WPUB", L"WPAY", L"WXXX", L"TXXX", L"UFID", L"MCDI",
};

const wchar_t* const FrameIdWriteTable22[40] = {
    L"TT2", L"TP1", L"TAL", L"TYE", L"TCO", L"TRK", L"COM", L"TXT", L"ULT", L"PIC",
    L"TOF", L"TLE", L"TBP", L"CNT", L"POP", L"TT1", L"TT3", L"TP2", L"TP3", L"TP4",
    L"TOA", L"TCM", L"TOT", L"TOR", L"TOL", L"TEN", L"TPB", L"TCR", L"---", L"WAF",
    L"WAR", L"WAS", L"WCM", L"WCP", L"WPB", L"---", L"WXX", L"TXX", L"UFI", L"MCI",
};

wxString GetId3v23FrameIdByCode(MP3FieldCode code)
{
    wxCHECK_MSG(code.isId3v2Code() || code.isId3v2ExCode(), wxString(), "code.isId3v2Code() || code.isId3v2ExCode()");
    return wxString(FrameIdWriteTable[code - 7]);
}

wxString GetId3v22FrameIdByCode(MP3FieldCode code)
{
    wxCHECK_MSG(code.isId3v2Code() || code.isId3v2ExCode(), wxString(), "code.isId3v2Code() || code.isId3v2ExCode()");
    return wxString(FrameIdWriteTable22[code - 7]);
}

const FrameIdReadRow* LowerBoundFrameIdRow(const wxString& id, Id3v2Version ver)
{
    const FrameIdReadRow* begin = ver == Id3v2r2 ? FrameIdReadTable22 : FrameIdReadTable;
    const FrameIdReadRow* end = begin + (ver == Id3v2r2 ? FrameIdReadTable22Size : FrameIdReadTableSize);
    const std::wstring key = id.ToStdWstring();
    return std::lower_bound(begin, end, key, [](const FrameIdReadRow& row, const std::wstring& k) {
        return std::wcscmp(row.id, k.c_str()) < 0;
    });
}

const FrameIdReadRow* FindFrameIdRow(const wxString& id, Id3v2Version ver)
{
    const FrameIdReadRow* end = ver == Id3v2r2 ? FrameIdReadTable22 + FrameIdReadTable22Size
                                               : FrameIdReadTable + FrameIdReadTableSize;
    const FrameIdReadRow* row = LowerBoundFrameIdRow(id, ver);
    return row != end && id == row->id ? row : nullptr;
}
