#include <gtest/gtest.h>

#include "Id3v2TestUtil.h"

#include <cwchar>
#include <set>
#include <typeinfo>

namespace
{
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
    for (int code = 7; code <= 46; ++code)
    {
        const FrameIdReadRow* r23 = FindFrameIdRow(GetId3v23FrameIdByCode(code), Id3v2r3);
        ASSERT_TRUE(r23) << code;
        EXPECT_EQ(code, r23->code);
        EXPECT_EQ(r23, FindFrameIdRow(GetId3v23FrameIdByCode(code), Id3v2r4));
        ++n23;
        const wxString id22 = GetId3v22FrameIdByCode(code);
        if (id22 == wxS("---"))
            continue;
        const FrameIdReadRow* r22 = FindFrameIdRow(id22, Id3v2r2);
        ASSERT_TRUE(r22) << code;
        EXPECT_EQ(code, r22->code);
        ++n22;
    }
    EXPECT_EQ(FrameIdReadTableSize, n23);
    EXPECT_EQ(FrameIdReadTable22Size, n22);
}

TEST(Id3v2FrameIds, ClassesByCode)
{
    const struct
    {
        int code;
        const std::type_info& type;
    } rows[] = {
        {7, typeid(TagId3v2FrameT)},       {11, typeid(TagId3v2FrameTCON)}, {13, typeid(TagId3v2FrameCOMM)},
        {15, typeid(TagId3v2FrameUSLT)},   {16, typeid(TagId3v2FrameAPIC)}, {18, typeid(TagId3v2FrameNumeric)},
        {20, typeid(TagId3v2FramePCNT)},   {21, typeid(TagId3v2FramePOPM)}, {35, typeid(TagId3v2FrameT)},
        {36, typeid(TagId3v2FrameW)},      {42, typeid(TagId3v2FrameW)},    {43, typeid(TagId3v2FrameWXXX)},
        {44, typeid(TagId3v2FrameTXXX)},   {45, typeid(TagId3v2FrameUFID)}, {46, typeid(TagId3v2FrameMCDI)},
    };
    for (const auto& r : rows)
    {
        for (Id3v2Version v : {Id3v2r2, Id3v2r3, Id3v2r4})
        {
            const wxString id = v == Id3v2r2 ? GetId3v22FrameIdByCode(r.code) : GetId3v23FrameIdByCode(r.code);
            if (id == wxS("---"))
                continue;
            std::unique_ptr<TagId3v2Frame> f = MakeFrame(id, v);
            ASSERT_TRUE(f);
            const TagId3v2Frame& ref = *f;
            EXPECT_EQ(std::string(r.type.name()), typeid(ref).name()) << r.code;
            EXPECT_EQ(r.code, f->code());
            EXPECT_EQ(id, f->header()->frameId());
        }
    }
    // Codes 8-10, 12, 14, 17, 19, 22-34 are plain text frames too.
    for (int code : {8, 9, 10, 12, 14, 17, 19, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34})
    {
        std::unique_ptr<TagId3v2Frame> f = MakeFrame(GetId3v23FrameIdByCode(code), Id3v2r3);
        const TagId3v2Frame& ref = *f;
        EXPECT_EQ(std::string(typeid(TagId3v2FrameT).name()), typeid(ref).name()) << code;
    }
}

TEST(Id3v2FrameIds, EdgeCases)
{
    EXPECT_EQ(41, FindFrameIdRow(wxS("WPUB"), Id3v2r3)->code);
    EXPECT_EQ(wxS("WPUB"), GetId3v23FrameIdByCode(41));
    EXPECT_EQ(42, FindFrameIdRow(wxS("WPAY"), Id3v2r4)->code);
    EXPECT_EQ(wxS("WPAY"), GetId3v23FrameIdByCode(42));
    EXPECT_EQ(wxS("---"), GetId3v22FrameIdByCode(42));
    EXPECT_EQ(wxS("---"), GetId3v22FrameIdByCode(35));
    EXPECT_EQ(wxS("WPB"), GetId3v22FrameIdByCode(41));
    EXPECT_EQ(wxS("WXXX"), GetId3v23FrameIdByCode(43));
    EXPECT_FALSE(FindFrameIdRow(wxS("---"), Id3v2r2));
    EXPECT_FALSE(FindFrameIdRow(wxS("tit2"), Id3v2r3));
    EXPECT_FALSE(FindFrameIdRow(wxS("TIT2"), Id3v2r2));
    EXPECT_FALSE(FindFrameIdRow(wxS("TT2"), Id3v2r3));
    EXPECT_FALSE(FindFrameIdRow(wxString(L"TIT2\0", 5), Id3v2r3));
    EXPECT_FALSE(FindFrameIdRow(wxS("ZZZZ"), Id3v2r3));
    EXPECT_FALSE(FindFrameIdRow(wxS(""), Id3v2r3));
}
