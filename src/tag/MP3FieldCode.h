#pragma once

#include <wx/string.h>

// The integer code of a field: 0-6 file fields, 7-16 the ID3v1 fields, 7-42 tag
// fields, 42-46 the extended ID3v2 fields, 47 a marker for no field.
class MP3FieldCode
{
public:
    enum Code : int
    {
        Filename = 0,
        Directory = 1,
        Duration = 2,
        Bitrate = 3,
        Mode = 4,
        Frequency = 5,
        FileSize = 6,
        Title = 7,
        Artist = 8,
        Album = 9,
        Year = 10,
        Genre = 11,
        Track = 12,
        Comment = 13,
        Writer = 14,
        Lyrics = 15,
        Art = 16,
        OriginalFilename = 17,
        AudioLength = 18,
        Bpm = 19,
        PlayCounter = 20,
        Rating = 21,
        ContentGroup = 22,
        Subtitle = 23,
        Band = 24,
        Conductor = 25,
        RemixedBy = 26,
        OriginalArtist = 27,
        Composer = 28,
        OriginalAlbum = 29,
        OriginalYear = 30,
        OriginalWriter = 31,
        EncodedBy = 32,
        Publisher = 33,
        Copyright = 34,
        FileOwner = 35,
        AudioFileUrl = 36,
        ArtistUrl = 37,
        AudioSourceUrl = 38,
        CommercialUrl = 39,
        CopyrightUrl = 40,
        PublisherUrl = 41,
        PaymentUrl = 42,
        UserUrl = 43,
        UserText = 44,
        UniqueFileId = 45,
        MusicCdId = 46,
        Marker = 47
    };

    MP3FieldCode(Code code = Marker) : m_code(code) {}
    // A number becomes a code only where the caller says so.
    explicit MP3FieldCode(int code) : m_code(code) {}
    operator int() const { return m_code; }

    wxString name() const;

    bool isFileCode() const { return m_code >= Filename && m_code <= FileSize; }
    bool isId3v1Code() const { return m_code >= Title && m_code <= Art; }
    bool isTagCode() const { return m_code >= Title && m_code <= PaymentUrl; }
    bool isId3v2Code() const { return m_code >= Title && m_code <= PaymentUrl; }
    bool isId3v2ExCode() const { return m_code >= PaymentUrl && m_code <= MusicCdId; }

private:
    int m_code;
};

// The codes from `first` to `last`, both included:
// for (MP3FieldCode code : MP3FieldCodes(MP3FieldCode::Title, MP3FieldCode::Art)) ...
class MP3FieldCodes
{
public:
    class iterator
    {
    public:
        explicit iterator(int code) : m_code(code) {}
        MP3FieldCode operator*() const { return MP3FieldCode(m_code); }
        iterator& operator++()
        {
            ++m_code;
            return *this;
        }
        bool operator!=(const iterator& other) const { return m_code != other.m_code; }

    private:
        int m_code;
    };

    MP3FieldCodes(MP3FieldCode first, MP3FieldCode last) : m_first(first), m_last(last) {}
    iterator begin() const { return iterator(m_first); }
    iterator end() const { return iterator(m_last + 1); }

private:
    int m_first;
    int m_last;
};

// Display names of the codes 0 to 43.
extern const wxString MP3FieldCodeName[44];

// The view of a file a caller works on.
enum TagMode
{
    CommonTag = 0,
    Id3v1Tag = 1,
    Id3v2Tag = 2,
    CurrentTag = 3
};

// Direction of a tag synchronisation.
enum TagSyncWay
{
    SyncId3v1ToId3v2 = 0,
    SyncId3v2ToId3v1 = 1,
    SyncBothWays = 2
};

// The empty text the field getters answer for a field a tag does not hold.
const wxString& EmptyFieldText();
