/*
 * Checks TagId3v2FrameFactory's two ways to build a frame. The first is by frame id and tag
 * version, where the dynamic type and field code of the result are compared with a table. The
 * second is by field code, where the version's write table picks the id. A last test pins the byte
 * layout of the placeholder frame from CreateEmptyTagFrame.
 */
#include <gtest/gtest.h>

#include "Id3v2TestUtil.h"
#include "tag/Id3v2FrameFactory.h"

#include <typeinfo>

namespace
{
// One lookup case: type is compared with typeid of the built object, so it must name the exact
// class rather than a base; when type is null the factory must return no frame and code is not
// checked.
struct ById
{
    const char* id;
    Id3v2Version ver;
    const std::type_info* type;   // none: no frame
    int code;
};
} // namespace

TEST(Id3v2Factory, FrameByIdChoosesClassAndCode)
{
    const ById cases[] = {
        {"TIT2", Id3v2r4, &typeid(TagId3v2FrameT), 7},
        {"TIT2", Id3v2r3, &typeid(TagId3v2FrameT), 7},
        {"TT2", Id3v2r2, &typeid(TagId3v2FrameT), 7},
        {"TCON", Id3v2r3, &typeid(TagId3v2FrameTCON), 11},
        {"TLEN", Id3v2r3, &typeid(TagId3v2FrameNumeric), 18},
        {"COMM", Id3v2r3, &typeid(TagId3v2FrameCOMM), 13},
        {"PIC", Id3v2r2, &typeid(TagId3v2FrameAPIC), 16},
        {"MCDI", Id3v2r4, &typeid(TagId3v2FrameMCDI), 46},
        {"WXXX", Id3v2r3, &typeid(TagId3v2FrameWXXX), 43},
        // Well formed but in no table: a generic frame.
        {"XYZ1", Id3v2r3, &typeid(TagId3v2Frame), 47},
        {"tit2", Id3v2r3, &typeid(TagId3v2Frame), 47},
        {"TDRC", Id3v2r4, &typeid(TagId3v2Frame), 47},
        {"TIT2", Id3v2r2, nullptr, 0},   // four characters in version 2.2
        {"TIT", Id3v2r3, nullptr, 0},
        {"TI 2", Id3v2r3, nullptr, 0},
        {"TI-2", Id3v2r4, nullptr, 0},
        {"", Id3v2r3, nullptr, 0},
    };
    for (const ById& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " v" + std::to_string(c.ver));
        // "tit2" is well formed but matches no table entry, and TDRC is not found for 2.4, so both
        // give a generic frame with code 47; an id of the wrong length for its version, or one
        // with a blank or '-', gives none.
        std::unique_ptr<TagId3v2Frame> f = TagId3v2FrameFactory::createFrameObject(wxString::FromAscii(c.id), c.ver);
        if (!c.type)
        {
            EXPECT_FALSE(f);
            continue;
        }
        ASSERT_TRUE(f);
        EXPECT_EQ(*c.type, typeid(*f));
        EXPECT_EQ(c.code, int(f->code()));
        EXPECT_EQ(c.ver, f->version());
    }
    // An id with a zero byte or a non-ASCII letter is not an id.
    EXPECT_FALSE(TagId3v2FrameFactory::createFrameObject(wxString(L"TI\0002", 4), Id3v2r3));
    EXPECT_FALSE(TagId3v2FrameFactory::createFrameObject(wxString(L"T\u00c9T2"), Id3v2r3));
}

TEST(Id3v2Factory, FrameByCodeUsesTheVersionsWriteTable)
{
    std::unique_ptr<TagId3v2Frame> town = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::FileOwner);
    ASSERT_TRUE(town);
    EXPECT_EQ(typeid(TagId3v2FrameT), typeid(*town));
    EXPECT_EQ(wxS("TOWN"), town->header()->frameId());
    EXPECT_FALSE(TagId3v2FrameFactory::createFrameObject(Id3v2r2, MP3FieldCode::FileOwner));   // no version 2.2 frame
    EXPECT_FALSE(TagId3v2FrameFactory::createFrameObject(Id3v2r2, MP3FieldCode::PaymentUrl));

    std::unique_ptr<TagId3v2Frame> pic = TagId3v2FrameFactory::createFrameObject(Id3v2r2, MP3FieldCode::Art);
    ASSERT_TRUE(pic);
    EXPECT_EQ(typeid(TagId3v2FrameAPIC), typeid(*pic));
    EXPECT_EQ(wxS("PIC"), pic->header()->frameId());

    // The write table starts at Title, whose code is 7, so entry code - 7 holds each code's 2.3
    // id; every code in the range must produce a frame.
    for (MP3FieldCode code : MP3FieldCodes(MP3FieldCode::Title, MP3FieldCode::MusicCdId))
    {
        std::unique_ptr<TagId3v2Frame> f = TagId3v2FrameFactory::createFrameObject(Id3v2r3, code);
        ASSERT_TRUE(f) << code;
        EXPECT_EQ(code, int(f->code()));
        EXPECT_EQ(wxString(FrameIdWriteTable[code - 7]), f->header()->frameId());
    }
}

TEST(Id3v2Factory, EmptyTagFrameIsACommentOfOneSpace)
{
    std::unique_ptr<TagId3v2Frame> f = CreateEmptyTagFrame();
    ASSERT_TRUE(f);
    auto* comm = dynamic_cast<TagId3v2FrameCOMM*>(f.get());
    ASSERT_TRUE(comm);
    EXPECT_EQ(Id3v2r3, f->version());
    EXPECT_EQ(wxS("eng"), comm->language());
    EXPECT_EQ(wxS(""), comm->description());
    EXPECT_EQ(wxS(" "), f->getValue());
    // COMM, size 12, no flags, then encoding 01, language eng, the empty description as a
    // byte-order mark plus a two-byte terminator, and the text as a byte-order mark plus one
    // UTF-16LE space: 1 + 3 + 4 + 4 = 12.
    EXPECT_EQ("43 4F 4D 4D 00 00 00 0C 00 00 01 65 6E 67 FF FE 00 00 FF FE 20 00", ToHex(PackFrame(*f)));
}
