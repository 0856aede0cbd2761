/*
 * These tests check the frame-id tables that map each MP3FieldCode to a frame id and back, for
 * ID3v2 versions 2.2, 2.3 and 2.4. The read tables must be in strict wide-string order, and they
 * must agree with the write-side lookups GetId3v22FrameIdByCode and GetId3v23FrameIdByCode.
 * Versions 2.3 and 2.4 must resolve to the same row. MakeFrame must build the expected frame class
 * for each code and give it the id it was asked for. A last group pins down lookups that must
 * fail: a wrong case, the other version's id, a trailing NUL, an empty id and the "---" marker.
 */
#include <gtest/gtest.h>

#include "Id3v2TestUtil.h"

#include <cwchar>
#include <set>
#include <typeinfo>

namespace
{
// Each row must compare strictly less than the next under wcscmp, so a duplicate id (compare
// result 0) fails the same way as a misorder. The failure message carries the index of the later
// row. Tables of zero or one row pass without any check.
template <size_t N>
void ExpectSortedUnique(const FrameIdReadRow (&table)[N])
{
    for (size_t i = 1; i < N; ++i)
        EXPECT_LT(std::wcscmp(table[i - 1].id, table[i].id), 0) << i;
}
} // namespace

TEST(Id3v2FrameIds, ReadTablesAreSortedAndMatchTheWriteTables)
{
    ExpectSortedUnique(FrameIdReadTable);
    ExpectSortedUnique(FrameIdReadTable22);

    // Every write-table id reads back to its own code, and the read tables hold
    // nothing else.
    size_t n23 = 0, n22 = 0;
    // For each code it looks up the 2.3 id and reads it back through the read tables. It counts
    // every row found so that the totals at the end can be compared with the table sizes.
    for (MP3FieldCode code : MP3FieldCodes(MP3FieldCode::Title, MP3FieldCode::MusicCdId))
    {
        const FrameIdReadRow* r23 = FindFrameIdRow(GetId3v23FrameIdByCode(code), Id3v2r3);
        ASSERT_TRUE(r23) << code;
        EXPECT_EQ(code, r23->code);
        // The 2.4 lookup of the same id must return the very same row pointer, not just an equal
        // code.
        EXPECT_EQ(r23, FindFrameIdRow(GetId3v23FrameIdByCode(code), Id3v2r4));
        ++n23;
        const wxString id22 = GetId3v22FrameIdByCode(code);
        // The "---" id marks a code with no version 2.2 frame, so such a code is skipped and adds
        // nothing to n22.
        if (id22 == wxS("---"))
            continue;
        const FrameIdReadRow* r22 = FindFrameIdRow(id22, Id3v2r2);
        ASSERT_TRUE(r22) << code;
        EXPECT_EQ(code, r22->code);
        ++n22;
    }
    // Each found row reads back to the code that found it, so the rows are all different. With the
    // counts equal to the table sizes, a read table has no row that no write-table id reaches.
    EXPECT_EQ(FrameIdReadTableSize, n23);
    EXPECT_EQ(FrameIdReadTable22Size, n22);
}

TEST(Id3v2FrameIds, ClassesByCode)
{
    // Each row names a code and the dynamic class that MakeFrame must return for that code's frame
    // id.
    const struct
    {
        MP3FieldCode code;
        const std::type_info& type;
    } rows[] = {
        {MP3FieldCode::Title, typeid(TagId3v2FrameT)},       {MP3FieldCode::Genre, typeid(TagId3v2FrameTCON)}, {MP3FieldCode::Comment, typeid(TagId3v2FrameCOMM)},
        {MP3FieldCode::Lyrics, typeid(TagId3v2FrameUSLT)},   {MP3FieldCode::Art, typeid(TagId3v2FrameAPIC)}, {MP3FieldCode::AudioLength, typeid(TagId3v2FrameNumeric)},
        {MP3FieldCode::PlayCounter, typeid(TagId3v2FramePCNT)},   {MP3FieldCode::Rating, typeid(TagId3v2FramePOPM)}, {MP3FieldCode::FileOwner, typeid(TagId3v2FrameT)},
        {MP3FieldCode::AudioFileUrl, typeid(TagId3v2FrameW)},      {MP3FieldCode::PaymentUrl, typeid(TagId3v2FrameW)},    {MP3FieldCode::UserUrl, typeid(TagId3v2FrameWXXX)},
        {MP3FieldCode::UserText, typeid(TagId3v2FrameTXXX)},   {MP3FieldCode::UniqueFileId, typeid(TagId3v2FrameUFID)}, {MP3FieldCode::MusicCdId, typeid(TagId3v2FrameMCDI)},
    };
    for (const auto& r : rows)
    {
        for (Id3v2Version v : {Id3v2r2, Id3v2r3, Id3v2r4})
        {
            // Version 2.2 uses its own three-character ids, while 2.3 and 2.4 share the
            // four-character ones.
            const wxString id = v == Id3v2r2 ? GetId3v22FrameIdByCode(r.code) : GetId3v23FrameIdByCode(r.code);
            if (id == wxS("---"))
                continue;
            std::unique_ptr<TagId3v2Frame> f = MakeFrame(id, v);
            ASSERT_TRUE(f);
            const TagId3v2Frame& ref = *f;
            // Binding the frame to a reference first makes typeid report the dynamic class rather
            // than the static TagId3v2Frame.
            EXPECT_EQ(std::string(r.type.name()), typeid(ref).name()) << r.code;
            EXPECT_EQ(r.code, f->code());
            EXPECT_EQ(id, f->header()->frameId());
        }
    }
    // Codes 8-10, 12, 14, 17, 19, 22-34 are plain text frames too.
    for (MP3FieldCode code : {MP3FieldCode::Artist, MP3FieldCode::Album, MP3FieldCode::Year, MP3FieldCode::Track, MP3FieldCode::Writer, MP3FieldCode::OriginalFilename, MP3FieldCode::Bpm, MP3FieldCode::ContentGroup, MP3FieldCode::Subtitle, MP3FieldCode::Band, MP3FieldCode::Conductor, MP3FieldCode::RemixedBy, MP3FieldCode::OriginalArtist, MP3FieldCode::Composer, MP3FieldCode::OriginalAlbum, MP3FieldCode::OriginalYear, MP3FieldCode::OriginalWriter, MP3FieldCode::EncodedBy, MP3FieldCode::Publisher, MP3FieldCode::Copyright})
    {
        // Only the version 2.3 id is tried for these text codes, and only the class is checked.
        std::unique_ptr<TagId3v2Frame> f = MakeFrame(GetId3v23FrameIdByCode(code), Id3v2r3);
        const TagId3v2Frame& ref = *f;
        EXPECT_EQ(std::string(typeid(TagId3v2FrameT).name()), typeid(ref).name()) << code;
    }
}

TEST(Id3v2FrameIds, EdgeCases)
{
    // WPUB reads as code 41 and WPAY reads as code 42; the next lines show these are the
    // PublisherUrl and PaymentUrl write ids.
    EXPECT_EQ(41, FindFrameIdRow(wxS("WPUB"), Id3v2r3)->code);
    EXPECT_EQ(wxS("WPUB"), GetId3v23FrameIdByCode(MP3FieldCode::PublisherUrl));
    EXPECT_EQ(42, FindFrameIdRow(wxS("WPAY"), Id3v2r4)->code);
    EXPECT_EQ(wxS("WPAY"), GetId3v23FrameIdByCode(MP3FieldCode::PaymentUrl));
    EXPECT_EQ(wxS("---"), GetId3v22FrameIdByCode(MP3FieldCode::PaymentUrl));
    EXPECT_EQ(wxS("---"), GetId3v22FrameIdByCode(MP3FieldCode::FileOwner));
    EXPECT_EQ(wxS("WPB"), GetId3v22FrameIdByCode(MP3FieldCode::PublisherUrl));
    EXPECT_EQ(wxS("WXXX"), GetId3v23FrameIdByCode(MP3FieldCode::UserUrl));
    // The "---" marker never matches a row, even in the version 2.2 table where it stands for a
    // missing id.
    EXPECT_FALSE(FindFrameIdRow(wxS("---"), Id3v2r2));
    // Lookup is case-sensitive, and each version only finds ids from its own table.
    EXPECT_FALSE(FindFrameIdRow(wxS("tit2"), Id3v2r3));
    EXPECT_FALSE(FindFrameIdRow(wxS("TIT2"), Id3v2r2));
    EXPECT_FALSE(FindFrameIdRow(wxS("TT2"), Id3v2r3));
    // A five-character id ending in NUL does not match TIT2, so the lookup compares the whole
    // string and does not stop at an embedded zero.
    EXPECT_FALSE(FindFrameIdRow(wxString(L"TIT2\0", 5), Id3v2r3));
    EXPECT_FALSE(FindFrameIdRow(wxS("ZZZZ"), Id3v2r3));
    EXPECT_FALSE(FindFrameIdRow(wxS(""), Id3v2r3));
}
