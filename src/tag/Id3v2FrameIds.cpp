/*
 * Holds the tables that tie frame ids to frame classes and field codes, together with the lookups
 * over them. There are two read tables, one for version 2.2 ids and one shared by versions 2.3 and
 * 2.4, and each is sorted by id so that a binary search can find a row. The write tables are
 * indexed by field code minus 7 and give the id to write for a code. FindFrameIdRow() for a string
 * compares with wcscmp, while the wchar_t* overload compares numeric keys built once from both
 * read tables.
 */
#include "tag/Id3v2FrameIds.h"

#include "tag/Id3v2Frames.h"

#include <algorithm>
#include <cwchar>
#include <vector>
#include <wx/debug.h>

namespace
{
// Each creator allocates with new and the caller owns the result; the factory wraps it in a
// unique_ptr.
template <class F>
TagId3v2Frame* Create(MP3FieldCode code, Id3v2Version ver)
{
    return new F(code, ver);
}

// There is one creator per frame class, and many ids share one, such as T for most text frames and
// W for the URL frames.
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

// Rows must stay in ascending id order: both lookups binary-search this table, and the key
// overload maps a key's position back to its row by index.
const FrameIdReadRow FrameIdReadTable[40] = {
    {L"APIC", APIC, MP3FieldCode::Art},
    {L"COMM", COMM, MP3FieldCode::Comment},
    {L"MCDI", MCDI, MP3FieldCode::MusicCdId},
    {L"PCNT", PCNT, MP3FieldCode::PlayCounter},
    {L"POPM", POPM, MP3FieldCode::Rating},
    {L"TALB", T, MP3FieldCode::Album},
    {L"TBPM", T, MP3FieldCode::Bpm},
    {L"TCOM", T, MP3FieldCode::Composer},
    {L"TCON", TCON, MP3FieldCode::Genre},
    {L"TCOP", T, MP3FieldCode::Copyright},
    {L"TENC", T, MP3FieldCode::EncodedBy},
    {L"TEXT", T, MP3FieldCode::Writer},
    {L"TIT1", T, MP3FieldCode::ContentGroup},
    {L"TIT2", T, MP3FieldCode::Title},
    {L"TIT3", T, MP3FieldCode::Subtitle},
    {L"TLEN", Numeric, MP3FieldCode::AudioLength},
    {L"TOAL", T, MP3FieldCode::OriginalAlbum},
    {L"TOFN", T, MP3FieldCode::OriginalFilename},
    {L"TOLY", T, MP3FieldCode::OriginalWriter},
    {L"TOPE", T, MP3FieldCode::OriginalArtist},
    {L"TORY", T, MP3FieldCode::OriginalYear},
    {L"TOWN", T, MP3FieldCode::FileOwner},
    {L"TPE1", T, MP3FieldCode::Artist},
    {L"TPE2", T, MP3FieldCode::Band},
    {L"TPE3", T, MP3FieldCode::Conductor},
    {L"TPE4", T, MP3FieldCode::RemixedBy},
    {L"TPUB", T, MP3FieldCode::Publisher},
    {L"TRCK", T, MP3FieldCode::Track},
    {L"TXXX", TXXX, MP3FieldCode::UserText},
    {L"TYER", T, MP3FieldCode::Year},
    {L"UFID", UFID, MP3FieldCode::UniqueFileId},
    {L"USLT", USLT, MP3FieldCode::Lyrics},
    {L"WCOM", W, MP3FieldCode::CommercialUrl},
    {L"WCOP", W, MP3FieldCode::CopyrightUrl},
    {L"WOAF", W, MP3FieldCode::AudioFileUrl},
    {L"WOAR", W, MP3FieldCode::ArtistUrl},
    {L"WOAS", W, MP3FieldCode::AudioSourceUrl},
    {L"WPAY", W, MP3FieldCode::PaymentUrl},
    {L"WPUB", W, MP3FieldCode::PublisherUrl},
    {L"WXXX", WXXX, MP3FieldCode::UserUrl},
};

// Sorted the same way as the version 2.3 table; version 2.2 ids have three characters.
const FrameIdReadRow FrameIdReadTable22[38] = {
    {L"CNT", PCNT, MP3FieldCode::PlayCounter},
    {L"COM", COMM, MP3FieldCode::Comment},
    {L"MCI", MCDI, MP3FieldCode::MusicCdId},
    {L"PIC", APIC, MP3FieldCode::Art},
    {L"POP", POPM, MP3FieldCode::Rating},
    {L"TAL", T, MP3FieldCode::Album},
    {L"TBP", T, MP3FieldCode::Bpm},
    {L"TCM", T, MP3FieldCode::Composer},
    {L"TCO", TCON, MP3FieldCode::Genre},
    {L"TCR", T, MP3FieldCode::Copyright},
    {L"TEN", T, MP3FieldCode::EncodedBy},
    {L"TLE", Numeric, MP3FieldCode::AudioLength},
    {L"TOA", T, MP3FieldCode::OriginalArtist},
    {L"TOF", T, MP3FieldCode::OriginalFilename},
    {L"TOL", T, MP3FieldCode::OriginalWriter},
    {L"TOR", T, MP3FieldCode::OriginalYear},
    {L"TOT", T, MP3FieldCode::OriginalAlbum},
    {L"TP1", T, MP3FieldCode::Artist},
    {L"TP2", T, MP3FieldCode::Band},
    {L"TP3", T, MP3FieldCode::Conductor},
    {L"TP4", T, MP3FieldCode::RemixedBy},
    {L"TPB", T, MP3FieldCode::Publisher},
    {L"TRK", T, MP3FieldCode::Track},
    {L"TT1", T, MP3FieldCode::ContentGroup},
    {L"TT2", T, MP3FieldCode::Title},
    {L"TT3", T, MP3FieldCode::Subtitle},
    {L"TXT", T, MP3FieldCode::Writer},
    {L"TXX", TXXX, MP3FieldCode::UserText},
    {L"TYE", T, MP3FieldCode::Year},
    {L"UFI", UFID, MP3FieldCode::UniqueFileId},
    {L"ULT", USLT, MP3FieldCode::Lyrics},
    {L"WAF", W, MP3FieldCode::AudioFileUrl},
    {L"WAR", W, MP3FieldCode::ArtistUrl},
    {L"WAS", W, MP3FieldCode::AudioSourceUrl},
    {L"WCM", W, MP3FieldCode::CommercialUrl},
    {L"WCP", W, MP3FieldCode::CopyrightUrl},
    {L"WPB", W, MP3FieldCode::PublisherUrl},
    {L"WXX", WXXX, MP3FieldCode::UserUrl},
};

// Entry i is the id for code i + 7, which covers codes 7 to 46.
const wchar_t* const FrameIdWriteTable[40] = {
    L"TIT2", L"TPE1", L"TALB", L"TYER", L"TCON", L"TRCK", L"COMM", L"TEXT", L"USLT", L"APIC",
    L"TOFN", L"TLEN", L"TBPM", L"PCNT", L"POPM", L"TIT1", L"TIT3", L"TPE2", L"TPE3", L"TPE4",
    L"TOPE", L"TCOM", L"TOAL", L"TORY", L"TOLY", L"TENC", L"TPUB", L"TCOP", L"TOWN", L"WOAF",
    L"WOAR", L"WOAS", L"WCOM", L"WCOP", L"WPUB", L"WPAY", L"WXXX", L"TXXX", L"UFID", L"MCDI",
};

// Uses the same code order as FrameIdWriteTable. The "---" entries hold no letter or digit, so the
// factory returns no frame for those codes in version 2.2.
const wchar_t* const FrameIdWriteTable22[40] = {
    L"TT2", L"TP1", L"TAL", L"TYE", L"TCO", L"TRK", L"COM", L"TXT", L"ULT", L"PIC",
    L"TOF", L"TLE", L"TBP", L"CNT", L"POP", L"TT1", L"TT3", L"TP2", L"TP3", L"TP4",
    L"TOA", L"TCM", L"TOT", L"TOR", L"TOL", L"TEN", L"TPB", L"TCR", L"---", L"WAF",
    L"WAR", L"WAS", L"WCM", L"WCP", L"WPB", L"---", L"WXX", L"TXX", L"UFI", L"MCI",
};

wxString GetId3v23FrameIdByCode(MP3FieldCode code)
{
    // A code outside the range gives an empty string instead of reading past the table.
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
    // Any version other than 2.2 uses the version 2.3 table.
    const FrameIdReadRow* begin = ver == Id3v2r2 ? FrameIdReadTable22 : FrameIdReadTable;
    const FrameIdReadRow* end = begin + (ver == Id3v2r2 ? FrameIdReadTable22Size : FrameIdReadTableSize);
    const wchar_t* key = id.wc_str();
    // Returns the first row whose id is not less than the key, or end when every id is less.
    return std::lower_bound(begin, end, key,
                            [](const FrameIdReadRow& row, const wchar_t* k) { return std::wcscmp(row.id, k) < 0; });
}

const FrameIdReadRow* FindFrameIdRow(const wxString& id, Id3v2Version ver)
{
    const FrameIdReadRow* end = ver == Id3v2r2 ? FrameIdReadTable22 + FrameIdReadTable22Size
                                               : FrameIdReadTable + FrameIdReadTableSize;
    const FrameIdReadRow* row = LowerBoundFrameIdRow(id, ver);
    // Only an exact match counts; a row that merely follows the id in order gives null.
    return row != end && id == row->id ? row : nullptr;
}

namespace
{
// Ids of at most four characters compared as one number, in the order of their
// characters (asked for every frame read).
uint64_t IdKey(const wchar_t* id)
{
    // Each character takes 16 bits with the first one highest, and a short id is padded with
    // zeros, so numeric order equals wcscmp order: "TIT2" gives 0x0054004900540032, and "CNT"
    // gives 0x0043004E00540000, which sorts before any 4-character id starting with "CNT".
    uint64_t key = 0;
    for (int i = 0; i < 4; ++i)
    {
        const uint64_t c = *id ? static_cast<uint64_t>(*id++) : 0;
        // A character wider than 16 bits cannot be placed in order, so the id gets the all-ones
        // key, which no table id has.
        if (c > 0xFFFF)
            return ~uint64_t(0);
        key = key << 16 | c;
    }
    return *id ? ~uint64_t(0) : key;   // longer ids sort last and match nothing
}
} // namespace

const FrameIdReadRow* FindFrameIdRow(const wchar_t* id, Id3v2Version ver)
{
    // The keys of both tables, in table order, made once.
    static const std::vector<uint64_t> keys = [] {
        std::vector<uint64_t> k;
        // The version 2.3 keys go first and the version 2.2 keys after them, so the version 2.2
        // keys start at offset FrameIdReadTableSize.
        for (const FrameIdReadRow& row : FrameIdReadTable)
            k.push_back(IdKey(row.id));
        for (const FrameIdReadRow& row : FrameIdReadTable22)
            k.push_back(IdKey(row.id));
        return k;
    }();
    const bool v22 = ver == Id3v2r2;
    const uint64_t* begin = keys.data() + (v22 ? FrameIdReadTableSize : 0);
    const uint64_t* end = begin + (v22 ? FrameIdReadTable22Size : FrameIdReadTableSize);
    const uint64_t key = IdKey(id);
    // The binary search works because IdKey keeps the tables' wcscmp order, so each run of keys is
    // sorted too.
    const uint64_t* at = std::lower_bound(begin, end, key);
    if (at == end || *at != key)
        return nullptr;
    // A key's offset from begin is the row's index in its table, because the keys were pushed in
    // table order.
    return (v22 ? FrameIdReadTable22 : FrameIdReadTable) + (at - begin);
}
