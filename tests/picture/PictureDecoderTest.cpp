#include <gtest/gtest.h>

#include "PictureBytes.h"
#include "TestDecoderScope.h"
#include "TestPictures.h"
#include "picture/DecodeProtocol.h"
#include "picture/ImageHandlers.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureImage.h"

#include <chrono>
#include <wx/app.h>

namespace
{
const wxString kCrashed = wxS("its decoder crashed");
const wxString kTooLong = wxS("its decoding takes too long");
const wxString kTooMuchMemory = wxS("its decoding needs too much memory");
const wxString kNotDecoded = wxS("it is damaged, or in a form the program cannot read");

DecodeRequest Show(const std::string& bytes, int box = 0)
{
    DecodeRequest request;
    request.kind = DecodeKind::Show;
    request.boxWidth = request.boxHeight = static_cast<uint32_t>(box);
    request.bytes = bytes;
    return request;
}

// The decoder of the tests, with formats whose decoders break, under short limits; the
// program's decoder again afterwards.
class BrokenDecoders : public ::testing::Test
{
protected:
    TestDecoderScope m_decoders{[](DecoderLimits& limits) {
        limits.cpuSeconds = 1;
        limits.deadline = std::chrono::seconds(5);
        if (limits.addressSpace > 0)
            limits.addressSpace = uint64_t(512) << 20;
    }};
};
} // namespace

// Pictures whose decoders end or freeze a process cost that picture alone: it fails
// with its reason, and the next picture decodes in a decoder started anew.
TEST_F(BrokenDecoders, APictureThatBreaksItsDecoderCostsOnlyThatPicture)
{
    const std::string good = EncodedPicture(wxBITMAP_TYPE_PNG, 30, 20, 90);
    const struct
    {
        const char* bytes;
        wxString failure;
    } cases[] = {
        {"LVTEST:crash", kCrashed},
        {"LVTEST:abort", kCrashed},
        {"LVTEST:loop", kTooLong},    // its CPU bound
        {"LVTEST:sleep", kTooLong},   // the deadline
        {"LVTEST:hog", kTooMuchMemory},
    };
    PictureDecoder& decoder = PictureDecoder::Instance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        if (std::string(c.bytes) == "LVTEST:hog" && PictureDecoder::Limits().addressSpace == 0)
            continue;   // no bound on memory under the sanitizers
        ASSERT_TRUE(decoder.run(Show(good)).ok);
        const long starts = decoder.starts();
        const PictureResult broken = decoder.run(Show(c.bytes));
        EXPECT_FALSE(broken.ok);
        EXPECT_FALSE(broken.image.IsOk());
        EXPECT_EQ(c.failure, broken.failure);
        const PictureResult next = decoder.run(Show(good));
        ASSERT_TRUE(next.ok) << next.failure;
        EXPECT_EQ(30, next.image.GetWidth());
        EXPECT_EQ(c.failure == kTooMuchMemory ? starts : starts + 1, decoder.starts());
    }
    // A test-only picture that decodes: the decoder's own handler is reached.
    EXPECT_TRUE(decoder.run(Show("LVTEST:fine")).ok);
}

// A picture no longer wanted is abandoned: a running decode is ended at once (the next
// picture does not wait for its deadline), and its callback never runs.
TEST_F(BrokenDecoders, AnAbandonedPictureIsNotWaitedFor)
{
    DecoderLimits limits = PictureDecoder::Limits();
    limits.deadline = std::chrono::seconds(100);
    limits.cpuSeconds = 100;
    PictureDecoder::SetLimits(limits);
    PictureDecoder& decoder = PictureDecoder::Instance();
    bool called = false;
    auto sleeping = decoder.submit(Show("LVTEST:sleep"), [&](const PictureResult&) { called = true; });
    auto waiting = decoder.submit(Show("LVTEST:loop"), [&](const PictureResult&) { called = true; });
    // The first is running once the decoder is up.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (decoder.pid() == 0 && std::chrono::steady_clock::now() < giveUp)
        wxMilliSleep(5);
    ASSERT_NE(0, decoder.pid());
    const auto start = std::chrono::steady_clock::now();
    sleeping.reset();
    waiting->cancel();
    const PictureResult next = decoder.run(Show(EncodedPicture(wxBITMAP_TYPE_PNG, 12, 10, 90)));
    EXPECT_TRUE(next.ok) << next.failure;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(50));
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_FALSE(called);
    EXPECT_FALSE(waiting->done());

    // Dropped once decoded, before the window had the result: it never gets it.
    auto decoded =
        decoder.submit(Show(EncodedPicture(wxBITMAP_TYPE_PNG, 12, 10, 90)), [&](const PictureResult&) { called = true; });
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!decoded->done() && std::chrono::steady_clock::now() < bound)
        wxMilliSleep(5);
    ASSERT_TRUE(decoded->done());
    decoded.reset();
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_FALSE(called);
    // Kept, it does.
    auto kept =
        decoder.submit(Show(EncodedPicture(wxBITMAP_TYPE_PNG, 12, 10, 90)), [&](const PictureResult&) { called = true; });
    const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!called && std::chrono::steady_clock::now() < later)
    {
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        wxMilliSleep(5);
    }
    EXPECT_TRUE(called);
}

// The pictures the toolkit's decoders crash on, from files made by others: the program
// lives, the picture does not decode, the next one does.
TEST(PictureDecoder, PicturesThatCrashTheToolkitDoNotEndTheProgram)
{
    const std::string good = EncodedPicture(wxBITMAP_TYPE_JPEG, 30, 20, 90);
    for (const std::string& bytes : {TgaMapFromEntry16(), PnmOfMaxvalZero()})
    {
        EXPECT_FALSE(DecodePicture(bytes).IsOk());
        for (ImageFormat format : {ImageFormat::Tga, ImageFormat::Pnm})
        {
            EXPECT_FALSE(DecodePicture(bytes, format, wxSize(200, 200)).IsOk());
            EXPECT_FALSE(DecodesWhole(bytes, format));
        }
        EXPECT_EQ(30, DecodePicture(good).GetWidth());
    }
    // The map that does not start at entry 0 is refused before any decoder sees it.
    EXPECT_FALSE(TgaHeaderSound(TgaMapFromEntry16()));
    wxString why;
    EXPECT_FALSE(DecodesWhole(PnmOfMaxvalZero(), ImageFormat::Pnm, {}, &why));
    EXPECT_EQ(kCrashed, why);
}

// Pixels come at the size shown: a JPEG through its scaled decode, the picture's own
// size and format beside them, its transparency kept; a 0x0 box gives the whole picture.
TEST(PictureDecoder, PixelsComeAtTheSizeShown)
{
    PictureDecoder& decoder = PictureDecoder::Instance();
    const PictureResult jpeg = decoder.run(Show(EncodedPicture(wxBITMAP_TYPE_JPEG, 1600, 1200, 90), 200));
    ASSERT_TRUE(jpeg.ok) << jpeg.failure;
    EXPECT_EQ(wxSize(200, 150), jpeg.image.GetSize());
    EXPECT_EQ(ImageFormat::Jpeg, jpeg.info.format);
    EXPECT_EQ(1600, jpeg.info.width);
    EXPECT_EQ(1200, jpeg.info.height);
    EXPECT_EQ(wxBITMAP_TYPE_JPEG, jpeg.image.GetType());

    wxImage transparent(40, 80);
    transparent.InitAlpha();
    transparent.SetAlpha(3, 5, 17);
    wxMemoryOutputStream os;
    ASSERT_TRUE(transparent.SaveFile(os, wxBITMAP_TYPE_PNG));
    std::string png(static_cast<size_t>(os.GetLength()), '\0');
    os.CopyTo(&png[0], png.size());
    const PictureResult whole = decoder.run(Show(png));
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(wxSize(40, 80), whole.image.GetSize());
    ASSERT_TRUE(whole.image.HasAlpha());
    EXPECT_EQ(17, whole.image.GetAlpha(3, 5));
    const PictureResult small = decoder.run(Show(png, 20));
    ASSERT_TRUE(small.ok);
    EXPECT_EQ(wxSize(10, 20), small.image.GetSize());
    // Never enlarged.
    EXPECT_EQ(wxSize(40, 80), decoder.run(Show(png, 500)).image.GetSize());
    EXPECT_EQ(kNotDecoded, decoder.run(Show("not a picture at all")).failure);
    // A costly picture just under the bound of pixels (some 300 MB decoded) still shows.
    const PictureResult costly = decoder.run(Show(CostlyPng(), 200));
    ASSERT_TRUE(costly.ok) << costly.failure;
    EXPECT_EQ(wxSize(200, 26), costly.image.GetSize());
    EXPECT_EQ(16384, costly.info.width);
    EXPECT_EQ(2197, costly.info.height);
}

// A reply is held to what was asked: pixels within the box and exactly as many bytes
// as they take, no data where none is due, the same request's id.
TEST(PictureDecoder, AReplyIsHeldToWhatWasAsked)
{
    DecodeRequest asked = Show("x", 200);
    asked.id = 9;
    DecodeReply sound;
    sound.id = 9;
    sound.status = DecodeStatus::Done;
    sound.format = ImageFormat::Png;
    sound.fullWidth = 1000, sound.fullHeight = 800;
    sound.width = 200, sound.height = 160;
    sound.data.assign(200 * 160 * 3, '\0');
    const auto change = [&](const std::function<void(DecodeReply&)>& f) {
        DecodeReply r = sound;
        f(r);
        return r;
    };
    const struct
    {
        const char* name;
        DecodeReply reply;
        DecodeKind kind;
        bool accepted;
    } cases[] = {
        {"sound", sound, DecodeKind::Show, true},
        {"wider than the box", change([](DecodeReply& r) { r.width = 201, r.data.assign(201 * 160 * 3, '\0'); }),
         DecodeKind::Show, false},
        {"fewer bytes than the pixels", change([](DecodeReply& r) { r.data.pop_back(); }), DecodeKind::Show, false},
        {"alpha without its plane", change([](DecodeReply& r) { r.alpha = true; }), DecodeKind::Show, false},
        {"no pixels", change([](DecodeReply& r) { r.width = 0, r.data.clear(); }), DecodeKind::Show, false},
        {"larger than the picture", change([](DecodeReply& r) { r.fullWidth = 100; }), DecodeKind::Show, false},
        {"past the decoding bound",
         change([](DecodeReply& r) { r.fullWidth = 100000, r.fullHeight = 100000; }), DecodeKind::Show, false},
        {"another request's", change([](DecodeReply& r) { r.id = 10; }), DecodeKind::Show, false},
        {"not decoded, with data", change([](DecodeReply& r) { r.status = DecodeStatus::NotDecoded; }),
         DecodeKind::Show, false},
        {"not decoded", change([](DecodeReply& r) { r.status = DecodeStatus::NotDecoded, r.data.clear(); }),
         DecodeKind::Show, true},
        {"a probe with pixels", sound, DecodeKind::Probe, false},
        {"a probe", change([](DecodeReply& r) { r.data.clear(); }), DecodeKind::Probe, true},
        {"a check with pixels", sound, DecodeKind::Whole, false},
        {"a conversion", sound, DecodeKind::Convert, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        asked.kind = c.kind;
        const std::string header = decode_protocol::EncodeReplyHeader(c.reply);
        ASSERT_EQ(decode_protocol::kReplyHeaderBytes, header.size());
        DecodeReply parsed;
        uint64_t length = 0;
        const bool accepted = decode_protocol::ParseReplyHeader(header.data(), asked, parsed, length);
        EXPECT_EQ(c.accepted, accepted && length == c.reply.data.size());
    }
    // A request's header counts its bytes, and no more than the bound.
    DecodeRequest request = Show("abc", 7);
    request.id = 3;
    std::string header = decode_protocol::EncodeRequestHeader(request);
    DecodeRequest parsed;
    uint32_t length = 0;
    ASSERT_TRUE(decode_protocol::ParseRequestHeader(header.data(), parsed, length));
    EXPECT_EQ(3u, length);
    EXPECT_EQ(7u, parsed.boxWidth);
    header[23] = '\x7f';
    EXPECT_FALSE(decode_protocol::ParseRequestHeader(header.data(), parsed, length));
}
