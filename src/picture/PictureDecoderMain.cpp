/*
 * The decoding process: PictureDecoderMain checks its arguments and its parent, sets resource
 * limits, closes other descriptors, starts the toolkit and image handlers, creates the CPU timer
 * and confines itself. It then reads requests from descriptor 0 and writes replies to descriptor
 * 1, one at a time. HandleDecodeRequest runs Decode under a per-picture CPU timer and turns an
 * allocation failure into an OutOfMemory reply. Decode either checks a whole file, converts it to
 * another encoding, or decodes pixels for Probe and Show, scaling them to fit the box. A reply
 * marked last ends the process once the process-wide CPU budget could not cover another picture.
 */
#include "picture/PictureDecoderMain.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <new>
#include <sched.h>
#include <seccomp.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>

#include "picture/ImageHandlers.h"
#include "picture/PictureImage.h"
#include "picture/ToolkitDecode.h"

namespace
{
// The id of the request being handled, set before each decode and read through DecodingRequestId;
// 0 until the first request.
uint32_t g_requestId = 0;

// Reads exactly n bytes, retrying after EINTR and short reads. ended is true only when the stream
// closed before any byte arrived, so the caller can tell a clean end between requests from a
// truncated request or an error.
bool ReadAll(int fd, char* p, size_t n, bool& ended)
{
    ended = false;
    size_t done = 0;
    while (done < n)
    {
        const ssize_t r = ::read(fd, p + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
        {
            ended = r == 0 && done == 0;
            return false;
        }
        done += static_cast<size_t>(r);
    }
    return true;
}

// Retries after EINTR and partial writes; a zero-byte or failed write returns false.
bool WriteAll(int fd, const char* p, size_t n)
{
    while (n > 0)
    {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// The first argument of the form "name=..." decides, parsed as decimal. "--cpu-seconds=5" gives 5,
// while "--cpu-seconds=5s", an empty value or an overflow (errno ERANGE) fails. Because the next
// character must be '=', a name that is only a prefix of another does not match.
bool Argument(int argc, char** argv, const char* name, unsigned long long& value)
{
    const size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=')
        {
            char* end = nullptr;
            errno = 0;
            value = std::strtoull(argv[i] + n + 1, &end, 10);
            return errno == 0 && end != argv[i] + n + 1 && *end == '\0';
        }
    return false;
}

// Each picture's CPU bound: a timer on the process's CPU time that sends SIGXCPU, which
// ends it.
timer_t g_cpuTimer;

// Must run before Confine, since the filter allows timer_settime but not timer_create.
bool CreateCpuTimer()
{
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGXCPU;
    return ::timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &g_cpuTimer) == 0;
}

// No interval is set, so the timer fires once; zero seconds disarms it.
void SetCpuTimer(unsigned long long seconds)
{
    itimerspec bound{};
    bound.it_value.tv_sec = static_cast<time_t>(seconds);
    ::timer_settime(g_cpuTimer, 0, &bound, nullptr);
}

// Only the whole seconds of user time and system time are added, so the fractions of each are
// dropped.
unsigned long long CpuSecondsUsed()
{
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    return static_cast<unsigned long long>(used.ru_utime.tv_sec + used.ru_stime.tv_sec);
}

// From here on the process may only read requests, write replies, manage its memory
// and end: any other system call kills it. It leaves the program's user, network,
// process and mount namespaces where the kernel lets it make its own.
bool Confine(unsigned long long cpuSeconds)
{
    ::unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET | CLONE_NEWPID | CLONE_NEWIPC | CLONE_NEWUTS);
    // The hard limit is one above the soft one: at the soft limit the kernel sends SIGXCPU, and at
    // the hard limit SIGKILL. No-new-privileges must be set before an unprivileged process can
    // load a seccomp filter.
    const rlim_t budget = static_cast<rlim_t>(decode_protocol::CpuBudget(cpuSeconds));
    const rlimit cpu{budget, budget + 1};
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_CPU, &cpu) != 0 || ::setrlimit(RLIMIT_NPROC, &none) != 0 ||
        ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    // A call that no rule allows kills the whole process. TSYNC applies the filter to every
    // thread.
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (!filter)
        return false;
    bool ok = ::seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0;
    // After the first failed rule, ok stays false and the short-circuit skips the rest, so Confine
    // reports failure.
    const auto allow = [&](int call, std::initializer_list<scmp_arg_cmp> args = {}) {
        ok = ok && ::seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, call, static_cast<unsigned>(args.size()),
                                            args.size() ? args.begin() : nullptr) == 0;
    };
    // Requests in, replies and the error output (/dev/null) out.
    allow(SCMP_SYS(read), {SCMP_A0(SCMP_CMP_EQ, 0)});
    // The two write rules allow either descriptor 1 or 2; reads are allowed only from 0.
    allow(SCMP_SYS(write), {SCMP_A0(SCMP_CMP_EQ, 1)});
    allow(SCMP_SYS(write), {SCMP_A0(SCMP_CMP_EQ, 2)});
    // Memory, never made executable.
    allow(SCMP_SYS(mmap), {SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)});
    // Any protection argument with the PROT_EXEC bit set is refused, for both mmap and mprotect.
    allow(SCMP_SYS(mprotect), {SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)});
    for (int call : {SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(brk), SCMP_SYS(madvise)})
        allow(call);
    // Ending, on its own or by a signal it raises (abort), and the CPU bound.
    for (int call : {SCMP_SYS(exit), SCMP_SYS(exit_group), SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask),
                     SCMP_SYS(rt_sigaction), SCMP_SYS(sigaltstack), SCMP_SYS(restart_syscall), SCMP_SYS(getpid),
                     SCMP_SYS(gettid), SCMP_SYS(getrusage), SCMP_SYS(timer_settime)})
        allow(call);
    // tgkill may target only this process, so abort can signal itself.
    allow(SCMP_SYS(tgkill), {SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(::getpid()))});
    // What the libraries ask of the system while they decode.
    for (int call : {SCMP_SYS(futex), SCMP_SYS(clock_gettime), SCMP_SYS(clock_nanosleep), SCMP_SYS(nanosleep),
                     SCMP_SYS(sched_yield), SCMP_SYS(getrandom), SCMP_SYS(sysinfo), SCMP_SYS(fstat), SCMP_SYS(lseek)})
        allow(call);
    // newfstatat is allowed only with AT_EMPTY_PATH among its flags.
    allow(SCMP_SYS(newfstatat), {SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH)});
    // The sanitizers test whether memory may be read through a pipe of their own.
    if (decode_protocol::kSanitized)
        for (int call : {SCMP_SYS(pipe2), SCMP_SYS(pipe), SCMP_SYS(close), SCMP_SYS(read), SCMP_SYS(write)})
            allow(call);
    // The filter takes effect here; releasing afterwards frees only the library's context.
    ok = ok && ::seccomp_load(filter) == 0;
    ::seccomp_release(filter);
    return ok;
}

// The pixels as the reply carries them: RGB rows, then the alpha plane.
void PutPixels(const wxImage& image, DecodeReply& reply)
{
    // With n = width × height, the RGB bytes are 3n and the alpha bytes n more: a 4×2 picture with
    // alpha gives 24 + 8 = 32 bytes.
    const size_t n = size_t(image.GetWidth()) * image.GetHeight();
    reply.width = static_cast<uint32_t>(image.GetWidth());
    reply.height = static_cast<uint32_t>(image.GetHeight());
    reply.alpha = image.HasAlpha();
    reply.data.assign(reinterpret_cast<const char*>(image.GetData()), n * 3);
    if (reply.alpha)
        reply.data.append(reinterpret_cast<const char*>(image.GetAlpha()), n);
}

// The size a picture of `full` is shown at within `box`: made smaller to fit, never larger.
wxSize FitInto(const wxSize& full, const wxSize& box)
{
    // For 4000×3000 into 800×800: sx is 0.2, sy is about 0.267, the scale is 0.2, and the result
    // is 800×600; each side is at least 1.
    const double sx = double(box.x) / full.x;
    const double sy = double(box.y) / full.y;
    if (sx >= 1 && sy >= 1)
        return full;
    const double scale = std::min(sx, sy);
    return wxSize(std::max(1, int(full.x * scale)), std::max(1, int(full.y * scale)));
}

void Decode(const DecodeRequest& request, DecodeReply& reply)
{
    // Each side of the box is capped at 65536. Zero on a side leaves that side unbounded, and both
    // zero means no scaling.
    const wxSize box(int(std::min<uint32_t>(request.boxWidth, 1u << 16)),
                     int(std::min<uint32_t>(request.boxHeight, 1u << 16)));
    const bool scaled = box.x > 0 || box.y > 0;
    switch (request.kind)
    {
    // Whole only checks that the toolkit decodes the entire file: no pixels are sent, and the size
    // comes from sniffing the header. On failure the reply is left as it was made.
    case DecodeKind::Whole:
        if (ToolkitDecodesWhole(request.bytes, request.format))
        {
            const ImageInfo info = ImageInfo::Sniff(request.bytes);
            reply.status = DecodeStatus::Done;
            reply.format = request.format;
            reply.fullWidth = static_cast<uint32_t>(std::max(0, info.width));
            reply.fullHeight = static_cast<uint32_t>(std::max(0, info.height));
        }
        return;
    case DecodeKind::Convert:
    {
        // On failure the data is cleared, so no partial encoding is sent.
        const wxImage image = ToolkitDecode(request.bytes, request.format);
        if (image.IsOk() && EncodePicture(image, request.target, reply.data))
        {
            reply.status = DecodeStatus::Done;
            reply.format = request.target;
            reply.fullWidth = static_cast<uint32_t>(image.GetWidth());
            reply.fullHeight = static_cast<uint32_t>(image.GetHeight());
        }
        else
            reply.data.clear();
        return;
    }
    case DecodeKind::Probe:
    case DecodeKind::Show:
        break;
    }
    // A JPEG shown smaller is decoded at the scale nearest above the size shown.
    wxSize atLeast;
    // atLeast stays empty unless a JPEG of known size is shown in a box. A 4000×3000 JPEG with a
    // box of 1000×0 asks for at least 1000×750.
    const ImageInfo header = ImageInfo::Sniff(request.bytes);
    if (request.kind == DecodeKind::Show && scaled && header.format == ImageFormat::Jpeg && header.hasSize())
        atLeast = FitInto(wxSize(header.width, header.height),
                          wxSize(box.x > 0 ? box.x : header.width, box.y > 0 ? box.y : header.height));
    wxImage image = ToolkitDecode(request.bytes, request.format, atLeast);
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return;
    wxSize full(image.GetWidth(), image.GetHeight());
    // The original-size options, when present, give the picture's own size when the toolkit
    // decoded it reduced.
    if (image.HasOption(wxIMAGE_OPTION_ORIGINAL_WIDTH) && image.HasOption(wxIMAGE_OPTION_ORIGINAL_HEIGHT))
        full = wxSize(image.GetOptionInt(wxIMAGE_OPTION_ORIGINAL_WIDTH),
                      image.GetOptionInt(wxIMAGE_OPTION_ORIGINAL_HEIGHT));
    // The product is computed in 64 bits, so 70000×70000 cannot overflow int.
    if (full.x <= 0 || full.y <= 0 || int64_t(full.x) * full.y > Cover::MaxDecodePixels)
        return;
    reply.status = DecodeStatus::Done;
    reply.format = ImageFormatOfToolkitType(image.GetType());
    reply.fullWidth = static_cast<uint32_t>(full.x);
    reply.fullHeight = static_cast<uint32_t>(full.y);
    // Probe gets the format and size but no pixels.
    if (request.kind == DecodeKind::Probe)
        return;
    if (scaled)
    {
        // Rescales only when the sizes differ, so a JPEG already decoded at 1000×750 is kept as it
        // is.
        const wxSize shown = FitInto(full, wxSize(box.x > 0 ? box.x : full.x, box.y > 0 ? box.y : full.y));
        if (shown != image.GetSize())
            image.Rescale(shown.x, shown.y, wxIMAGE_QUALITY_NORMAL);
    }
    PutPixels(image, reply);
}
} // namespace

uint32_t DecodingRequestId()
{
    return g_requestId;
}

// After bad_alloc the partly filled reply is discarded, keeping only the id and OutOfMemory; other
// exceptions are not caught here.
DecodeReply HandleDecodeRequest(const DecodeRequest& request)
{
    DecodeReply reply;
    reply.id = request.id;
    try
    {
        Decode(request, reply);
    }
    catch (const std::bad_alloc&)
    {
        reply = DecodeReply();
        reply.id = request.id;
        reply.status = DecodeStatus::OutOfMemory;
    }
    return reply;
}

int PictureDecoderMain(int argc, char** argv)
{
    // All three arguments are required and cpu-seconds must be nonzero; an address space of 0 sets
    // no RLIMIT_AS. Setup failures return 2.
    unsigned long long cpuSeconds = 0, addressSpace = 0, parent = 0;
    if (!Argument(argc, argv, "--cpu-seconds", cpuSeconds) || !Argument(argc, argv, "--address-space", addressSpace) ||
        !Argument(argc, argv, "--parent", parent) || cpuSeconds == 0)
        return 2;
    // Ends with the program, also when the program is killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The check comes after PR_SET_PDEATHSIG: if the parent died before that call, the process has
    // a different parent and leaves.
    if (static_cast<unsigned long long>(::getppid()) != parent)
        return 2;
    // A crash leaves no core file behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (addressSpace > 0)
    {
        const rlimit as{static_cast<rlim_t>(addressSpace), static_cast<rlim_t>(addressSpace)};
        if (::setrlimit(RLIMIT_AS, &as) != 0)
            return 2;
    }
    // Only the two pipes and the error output are the decoder's.
    ::close_range(3, ~0u, 0);

    // The toolkit, its handlers and the timer are set up before Confine, whose filter would refuse
    // their calls.
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    wxLog::EnableLogging(false);
    RegisterImageHandlers();
    if (!CreateCpuTimer() || !Confine(cpuSeconds))
        return 2;

    for (;;)
    {
        // A header of fixed size comes first, then exactly length bytes of the picture.
        char header[decode_protocol::kRequestHeaderBytes];
        bool ended = false;
        if (!ReadAll(0, header, sizeof header, ended))
            return ended ? 0 : 2;
        DecodeRequest request;
        uint32_t length = 0;
        if (!decode_protocol::ParseRequestHeader(header, request, length))
            return 2;
        request.bytes.resize(length);
        if (length > 0 && !ReadAll(0, &request.bytes[0], length, ended))
            return 2;
        g_requestId = request.id;
        // The timer covers only the decode, and it is disarmed before the reply is written.
        SetCpuTimer(cpuSeconds);
        DecodeReply reply = HandleDecodeRequest(request);
        SetCpuTimer(0);
        // If one more picture at its full cpuSeconds could reach the RLIMIT_CPU budget, this reply
        // is the last and the process exits after sending it. Were the budget 20, having used 14
        // makes 14 + 5 + 1 = 20, so the reply is last.
        reply.last = CpuSecondsUsed() + cpuSeconds + 1 >= decode_protocol::CpuBudget(cpuSeconds);
        const std::string head = decode_protocol::EncodeReplyHeader(reply);
        if (!WriteAll(1, head.data(), head.size()) || !WriteAll(1, reply.data.data(), reply.data.size()))
            return 2;
        if (reply.last)
            return 0;
    }
}
