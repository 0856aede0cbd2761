#include <gtest/gtest.h>

#include "PeakMemory.h"
#include "PictureBytes.h"
#include "TestDecoderScope.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "picture/DecodeProtocol.h"
#include "picture/ImageHandlers.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureImage.h"

#include <arpa/inet.h>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/filename.h>

namespace
{
const wxString kCrashed = wxS("its decoder crashed");
const wxString kTooLong = wxS("its decoding takes too long");
const wxString kNoAnswer = wxS("its decoder did not answer in time");
const wxString kTooMuchMemory = wxS("its decoding needs too much memory");
const wxString kEnded = wxS("its decoder ended before it answered");
const wxString kKilled = wxS("its decoder was killed from outside");
const wxString kHalted = wxS("its decoder was stopped from outside");
const wxString kNotDecoded = wxS("it is damaged, or in a form the program cannot read");

// The lines of a file of /proc as "Name: value" pairs, the value's spaces squeezed.
std::map<std::string, std::string> ProcFields(const std::string& path)
{
    std::map<std::string, std::string> fields;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string value;
        for (size_t i = colon + 1; i < line.size(); ++i)
            if ((line[i] != ' ' && line[i] != '\t') || (!value.empty() && value.back() != ' '))
                value += line[i] == '\t' ? ' ' : line[i];
        while (!value.empty() && value.back() == ' ')
            value.pop_back();
        fields[line.substr(0, colon)] = value;
    }
    return fields;
}

std::string FirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The process's state letter from /proc/PID/stat ('T' stopped, 'Z' ended).
char ProcessState(pid_t pid)
{
    const std::string stat = FirstLine("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren == std::string::npos || paren + 2 >= stat.size() ? '?' : stat[paren + 2];
}

// Whether the process waits in clock_nanosleep (the test decoder's "sleep").
bool Sleeping(pid_t pid)
{
    return FirstLine("/proc/" + std::to_string(pid) + "/syscall").rfind("230 ", 0) == 0;
}

DecodeRequest Show(const std::string& bytes, int box = 0)
{
    DecodeRequest request;
    request.kind = DecodeKind::Show;
    request.boxWidth = request.boxHeight = static_cast<uint32_t>(box);
    request.bytes = bytes;
    return request;
}

// The decoder of the tests, with formats whose decoders break, under a short CPU bound
// and a deadline that no loaded machine reaches (a case that tests the deadline sets
// its own); the program's decoder again afterwards.
class BrokenDecoders : public ::testing::Test
{
protected:
    TestDecoderScope m_decoders{[](DecoderLimits& limits) {
        limits.cpuSeconds = 1;
        limits.deadline = ScaledBound(std::chrono::seconds(120));
        if (limits.addressSpace > 0)
            limits.addressSpace = uint64_t(512) << 20;
    }};

    static void SetDeadline(std::chrono::milliseconds deadline)
    {
        DecoderLimits limits = PictureDecoder::Limits();
        limits.deadline = deadline;
        PictureDecoder::SetLimits(limits);
    }
};
} // namespace

// Pictures whose decoders end or freeze a process cost that picture alone: it fails
// with its reason, and the next picture decodes in a decoder started anew. Each case
// reaches the one limit it tests.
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
        {"LVTEST:exit", kEnded},
        {"LVTEST:loop", kTooLong},     // its CPU bound
        {"LVTEST:sleep", kNoAnswer},   // the deadline
        {"LVTEST:hog", kTooMuchMemory},
    };
    PictureDecoder& decoder = PictureDecoder::Instance();
    const DecoderLimits limits = PictureDecoder::Limits();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        if (std::string(c.bytes) == "LVTEST:hog" && limits.addressSpace == 0)
            continue;   // no bound on memory under the sanitizers
        ASSERT_TRUE(decoder.run(Show(good)).ok);
        const long starts = decoder.starts();
        SetDeadline(c.failure == kNoAnswer ? std::chrono::milliseconds(1500) : limits.deadline);
        const PictureResult broken = decoder.run(Show(c.bytes));
        SetDeadline(limits.deadline);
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

// A decoder taken over by a crafted picture is ended at its first call to make a file,
// reach the network, run a program or start a process: that picture fails as a crash
// does, nothing is made or reached, and the next picture decodes.
TEST_F(BrokenDecoders, ADecoderTakenOverCanOnlyDecode)
{
    TempDir dir;
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<const sockaddr*>(&at), sizeof at));
    ASSERT_EQ(0, ::listen(listener, 4));
    ASSERT_EQ(0, ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size));
    const std::string made = dir.file(wxS("made")).utf8_string();
    const std::string cases[] = {
        "LVTEST:open:" + made,
        "LVTEST:connect:" + std::to_string(ntohs(at.sin_port)),
        "LVTEST:exec:" + made,
        "LVTEST:fork:" + made,
    };
    PictureDecoder& decoder = PictureDecoder::Instance();
    for (const std::string& bytes : cases)
    {
        SCOPED_TRACE(bytes);
        const PictureResult taken = decoder.run(Show(bytes));
        EXPECT_FALSE(taken.ok);
        EXPECT_EQ(kCrashed, taken.failure);
        EXPECT_FALSE(wxFileName::Exists(wxString::FromUTF8(made), wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW));
        const int peer = ::accept(listener, nullptr, nullptr);
        EXPECT_LT(peer, 0);
        if (peer >= 0)
            ::close(peer);
        EXPECT_TRUE(decoder.run(Show(EncodedPicture(wxBITMAP_TYPE_PNG, 12, 10, 90))).ok);
    }
    ::close(listener);
}

// The running decoder: no new privileges, the allow list, no processes, a CPU hard
// limit, no environment, and where the kernel allows them namespaces of its own.
TEST(PictureDecoder, TheDecoderRunsConfined)
{
    PictureDecoder& decoder = PictureDecoder::Instance();
    ASSERT_TRUE(decoder.run(Show(EncodedPicture(wxBITMAP_TYPE_PNG, 12, 10, 90))).ok);
    const std::string proc = "/proc/" + std::to_string(decoder.pid());
    std::map<std::string, std::string> status = ProcFields(proc + "/status");
    EXPECT_EQ("1", status["NoNewPrivs"]);
    EXPECT_EQ("2", status["Seccomp"]);
    std::map<std::string, std::string> limits;
    std::ifstream in(proc + "/limits");
    for (std::string line; std::getline(in, line);)
        limits[line.substr(0, 26)] = line.substr(26);
    EXPECT_EQ(std::string::npos, limits["Max cpu time              "].find("unlimited"));
    EXPECT_EQ(0, limits["Max processes             "].rfind("0 ", 0)) << limits["Max processes             "];
    if (!decode_protocol::kSanitized)
    {
        EXPECT_EQ("", ReadAll(wxString::FromUTF8(proc + "/environ")));
    }
    // Namespaces of its own wherever a user may make them.
    if (ReadAll(wxS("/proc/sys/user/max_user_namespaces")) != "0\n" &&
        ReadAll(wxS("/proc/sys/kernel/unprivileged_userns_clone")) != "0\n")
        for (const char* ns : {"user", "net", "mnt", "pid_for_children"})
        {
            char ours[64] = {}, its[64] = {};
            ASSERT_GT(::readlink((std::string("/proc/self/ns/") + ns).c_str(), ours, sizeof ours - 1), 0);
            // A process namespace of its own that holds no process yet has no name.
            if (::readlink((proc + "/ns/" + ns).c_str(), its, sizeof its - 1) <= 0)
            {
                EXPECT_TRUE(errno == ENOENT && std::string(ns) == "pid_for_children") << ns;
            }
            EXPECT_STRNE(ours, its) << ns;
        }
}

// A decoder ended or stopped from outside while it waits costs no picture; one ended or
// stopped while it decodes costs that picture, said as what happened.
TEST_F(BrokenDecoders, ADecoderEndedFromOutsideIsSaidSo)
{
    const std::string good = EncodedPicture(wxBITMAP_TYPE_PNG, 12, 10, 90);
    PictureDecoder& decoder = PictureDecoder::Instance();
    for (const auto& [sig, state] : {std::pair<int, char>{SIGSTOP, 'T'}, {SIGKILL, 'Z'}})
    {
        SCOPED_TRACE(sig);
        ASSERT_TRUE(decoder.run(Show(good)).ok);
        const pid_t pid = decoder.pid();
        ASSERT_EQ(0, ::kill(pid, sig));
        ASSERT_TRUE(PollUntil([&] { return ProcessState(pid) == state; }));
        const PictureResult next = decoder.run(Show(good));
        EXPECT_TRUE(next.ok) << next.failure;
    }
    for (const auto& [sig, failure] : {std::pair<int, wxString>{SIGKILL, kKilled}, {SIGTERM, kKilled}, {SIGSTOP, kHalted}})
    {
        SCOPED_TRACE(sig);
        ASSERT_TRUE(decoder.run(Show(good)).ok);
        const pid_t pid = decoder.pid();
        bool sent = false;
        const PictureResult ended = decoder.run(Show("LVTEST:sleep"), [&] {
            if (!sent && Sleeping(pid))
                sent = ::kill(pid, sig) == 0;
            return true;
        });
        EXPECT_TRUE(sent);
        EXPECT_EQ(failure, ended.failure);
        EXPECT_TRUE(decoder.run(Show(good)).ok);
    }
}

// After a few pictures in a row that crash the decoder, the next start waits a while,
// longer each time; a picture answered ends the waits, and a decoder that could not be
// started does not count.
TEST_F(BrokenDecoders, ADecoderThatCrashesOverAndOverIsStartedLessOften)
{
    PictureDecoder& decoder = PictureDecoder::Instance();
    std::vector<long> waits;
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(kCrashed, decoder.run(Show("LVTEST:crash")).failure);
        waits.push_back(static_cast<long>(decoder.waitBeforeStart().count()));
    }
    EXPECT_EQ(0, waits[1]);
    EXPECT_GT(waits[2], 0);
    EXPECT_GT(waits[4], waits[3]);
    EXPECT_LE(waits[4], 2000);
    EXPECT_TRUE(decoder.run(Show(EncodedPicture(wxBITMAP_TYPE_PNG, 12, 10, 90))).ok);
    EXPECT_EQ(0, decoder.waitBeforeStart().count());
    PictureDecoder::Destroy();
    PictureDecoder::SetProgram("/nonexistent/lumivox-pictures");
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(PictureDecoder::Instance().run(Show("LVTEST:crash")).ok);
    EXPECT_EQ(0, PictureDecoder::Instance().waitBeforeStart().count());
}

// Only a decoder of the program's own is started: a regular file, not a link, owned by
// root or the user and writable by no one else. Any other shows no picture.
TEST_F(BrokenDecoders, ADecoderNotTheProgramsOwnIsNotStarted)
{
    TempDir dir;
    const std::string program = ReadAll(wxS(LV_TEST_PICTURE_DECODER));
    ASSERT_FALSE(program.empty());
    const auto copy = [&](const char* name, mode_t mode) {
        const wxString path = dir.file(wxString::FromUTF8(name));
        EXPECT_TRUE(WriteAll(path, program));
        EXPECT_EQ(0, ::chmod(path.utf8_str(), mode));
        return path;
    };
    const wxString own = copy("own", 0755);
    const wxString others = copy("others", 0755);
    const bool otherUser = GiveToAnotherUser(others);
    const wxString link = dir.file(wxS("link"));
    ASSERT_EQ(0, ::symlink(others.utf8_str(), link.utf8_str()));
    const struct
    {
        wxString path;
        bool own;
    } cases[] = {
        {own, true},
        {copy("group-writable", 0775), false},
        {copy("writable-by-all", 0757), false},
        {others, !otherUser},
        {link, false},
    };
    const std::string good = EncodedPicture(wxBITMAP_TYPE_PNG, 12, 10, 90);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        PictureDecoder::Destroy();
        PictureDecoder::SetProgram(c.path.utf8_string());
        const PictureResult result = PictureDecoder::Instance().run(Show(good));
        EXPECT_EQ(c.own, result.ok) << result.failure;
        EXPECT_EQ(c.own ? 1 : 0, PictureDecoder::Instance().starts());
        if (!c.own)
        {
            EXPECT_EQ(wxS("the picture decoder ") + c.path + wxS(" is not the program's own"), result.failure);
        }
    }
}

// A reply is believed only as far as its bytes come: one that claims 100 MB and sends
// none costs no 100 MB.
TEST_F(BrokenDecoders, AReplyIsNotBelievedBeforeItsBytesCome)
{
    PictureDecoder& decoder = PictureDecoder::Instance();
    ASSERT_TRUE(decoder.run(Show(EncodedPicture(wxBITMAP_TYPE_PNG, 12, 10, 90))).ok);
    SetDeadline(std::chrono::milliseconds(1500));
    DecodeRequest convert = Show("LVTEST:claim");
    convert.kind = DecodeKind::Convert;
    convert.target = ImageFormat::Bmp;
    ResetPeak();
    const int64_t before = PeakBytes();
    const PictureResult result = decoder.run(convert);
    EXPECT_EQ(kNoAnswer, result.failure);
    EXPECT_LT(PeakBytes() - before, int64_t(20) << 20);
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
    // Bounds no loaded or sanitized run reaches: what is tested is the bound of pixels.
    TestDecoderScope scope([](DecoderLimits& limits) {
        limits.cpuSeconds = 600;
        limits.deadline = ScaledBound(std::chrono::seconds(600));
    });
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
