/*
 * Decodes pictures in a separate decoder process, one at a time, on the worker thread of a
 * process-wide PictureDecoder. submit and run queue a job, and work takes jobs in order. For each
 * job, exchange starts a decoder when none runs, sends the request over a Unix socket pair, and
 * reads and checks the reply; stopProcess ends the process and names why it ended. The asker's
 * PictureJob and the worker share the job state under m_mutex. g_instanceMutex guards the instance
 * pointer and is taken before m_mutex wherever both are held. A self-pipe (m_wake) lets cancel and
 * the destructor break the worker out of poll, and crashes in a row delay the next start.
 */
#include "picture/PictureDecoder.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/app.h>

#include "picture/ImageHandlers.h"

namespace
{
using Clock = std::chrono::steady_clock;

// Guards g_instance, g_program and g_limits. A PictureJob reaches its decoder only through
// g_instance, so after Destroy its calls find no decoder.
std::mutex g_instanceMutex;
PictureDecoder* g_instance = nullptr;
// Empty means the decoder found beside the executable; see the constructor.
std::string g_program;
// 2 << 30 bytes is 2 GiB of address space for the decoder. It is 0 in sanitizer builds.
constexpr uint64_t kAddressSpace = decode_protocol::kSanitized ? 0 : uint64_t(2) << 30;
// Defaults of 5 CPU seconds a picture, that address space and 10 s for each exchange. An instance
// copies these when it is made, and SetLimits updates both.
DecoderLimits g_limits = {5, kAddressSpace, std::chrono::milliseconds(10000)};

const wxString kTooLong = wxS("its decoding takes too long");
const wxString kNoAnswer = wxS("its decoder did not answer in time");
const wxString kTooMuchMemory = wxS("its decoding needs too much memory");
const wxString kCrashed = wxS("its decoder crashed");
const wxString kKilled = wxS("its decoder was killed from outside");
const wxString kHalted = wxS("its decoder was stopped from outside");
const wxString kEnded = wxS("its decoder ended before it answered");
const wxString kWrongReply = wxS("its decoder sent a wrong reply");
// A failure of kStopped marks a job that was abandoned rather than failed by its decoder, so
// decode does not let it touch m_crashesInRow.
const wxString kStopped = wxS("stopped");
const wxString kNotDecoded = wxS("it is damaged, or in a form the program cannot read");

// After this many pictures in a row that ended the decoder, the next start waits,
// longer each time up to the most.
constexpr long kCrashesBeforeWaiting = 3;
// From three crashes in a row the next start waits 100 ms, then 200, 400 and so on, capped by
// kLongestWaitBeforeStart.
constexpr std::chrono::milliseconds kFirstWait{100};

wxString NotStarted(const std::string& program)
{
    return wxS("the picture decoder ") + wxString::FromUTF8(program.c_str()) + wxS(" could not be started");
}

wxString NotOwn(const std::string& program)
{
    return wxS("the picture decoder ") + wxString::FromUTF8(program.c_str()) + wxS(" is not the program's own");
}

// Processes the kernel has killed for want of memory so far, -1 where unknown.
long long OomKills()
{
    // The whole file is read in chunks, since the counter's line may lie past the first read.
    const int fd = ::open("/proc/vmstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::string text;
    char buffer[8192];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    // The leading newline makes the match start at a line's beginning. The offset of 10 skips the
    // searched text, leaving the number.
    const size_t at = text.find("\noom_kill ");
    return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + 10);
}

// The decoder's environment: none, but for the sanitizers' options in their builds,
// where a report ends it as a crash does (its output goes nowhere) and its end
// checks for no leaks.
std::vector<std::string> DecoderEnvironment()
{
    // In a normal build the decoder starts with no environment variables at all.
    std::vector<std::string> env;
    if (!decode_protocol::kSanitized)
        return env;
    const auto add = [&](const char* name, const char* more) {
        const char* given = std::getenv(name);
        // These options are appended to whatever the user set for the same name, keeping the
        // user's settings.
        env.push_back(std::string(name) + "=" + (given ? given : "") + more);
    };
    add("ASAN_OPTIONS", ":abort_on_error=1:detect_leaks=0:symbolize=0:handle_segv=0:handle_abort=0");
    add("UBSAN_OPTIONS", ":abort_on_error=1:symbolize=0");
    return env;
}

// Why the decoder ended while it decoded a picture, from how it ended.
wxString EndReason(int status, const rusage& usage, int cpuSeconds, long long oomKillsBefore)
{
    // Any normal exit before the reply was read counts as ended, whatever its code. That includes
    // the 127 of a child whose exec failed.
    if (WIFEXITED(status))
        return kEnded;
    // A status that shows neither an exit nor a signal is reported as a crash.
    if (!WIFSIGNALED(status))
        return kCrashed;
    switch (WTERMSIG(status))
    {
    case SIGXCPU:
        return kTooLong;
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
    case SIGABRT:
    case SIGSYS:
    case SIGTRAP:
        return kCrashed;
    // SIGKILL has three readings. A rise in the kernel's OOM kill count since the request was sent
    // means memory. CPU time at or past the hard budget means too long; for example, cpuSeconds 5
    // gives a budget of max(60, 60) = 60 s. Anything else means a kill from outside. An unknown
    // count (-1) gives no memory verdict.
    case SIGKILL:
    {
        const long long oomKills = OomKills();
        if (oomKillsBefore >= 0 && oomKills > oomKillsBefore)
            return kTooMuchMemory;
        if (uint64_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) >= decode_protocol::CpuBudget(cpuSeconds))
            return kTooLong;
        return kKilled;
    }
    default:
        return kKilled;
    }
}
} // namespace

// Shared by the asker's PictureJob, the queue and the worker. Once queued, cancelled, finished and
// done change only under the decoder's m_mutex.
struct PictureJob::State
{
    DecodeRequest request;
    PictureDecoder::Done done;
    bool cancelled = false;   // under the decoder's mutex
    bool finished = false;
    PictureResult result;
};

// Dropping the last handle cancels the job, so an asker that has gone away never gets its
// callback.
PictureJob::~PictureJob()
{
    cancel();
}

void PictureJob::cancel()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        return;
    PictureDecoder& decoder = *g_instance;
    {
        std::lock_guard<std::mutex> jobLock(decoder.m_mutex);
        // A result already on its way to the window is not delivered either.
        m_state->done = nullptr;
        // A second cancel, or a cancel after the result, changes nothing more and does not wake
        // the worker.
        if (m_state->cancelled || m_state->finished)
            return;
        m_state->cancelled = true;
    }
    // The wake byte breaks the worker out of its poll in waitFor or pause, where it then sees
    // cancelled. notify_all releases a run() that waits on m_changed.
    decoder.wake();
    decoder.m_changed.notify_all();
}

bool PictureJob::done() const
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        return m_state->finished;
    std::lock_guard<std::mutex> jobLock(g_instance->m_mutex);
    return m_state->finished;
}

PictureDecoder& PictureDecoder::Instance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // Made on first use, and the constructor starts the worker thread at once.
    if (!g_instance)
        g_instance = new PictureDecoder;
    return *g_instance;
}

void PictureDecoder::Destroy()
{
    PictureDecoder* decoder = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        // The pointer is cleared under the lock before the delete, so PictureJob calls that follow
        // see no decoder.
        std::swap(decoder, g_instance);
    }
    delete decoder;
}

void PictureDecoder::SetProgram(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // Kept for a later instance and copied into the current one, which uses it at its next start,
    // since start reads m_program each time.
    g_program = path;
    if (g_instance)
    {
        std::lock_guard<std::mutex> jobLock(g_instance->m_mutex);
        g_instance->m_program = path;
    }
}

void PictureDecoder::SetLimits(const DecoderLimits& limits)
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // The current instance uses the new limits from its next exchange. A decoder already running
    // keeps the CPU and memory limits it was started with.
    g_limits = limits;
    if (g_instance)
    {
        std::lock_guard<std::mutex> jobLock(g_instance->m_mutex);
        g_instance->m_limits = limits;
    }
}

DecoderLimits PictureDecoder::Limits()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    return g_limits;
}

std::string PictureDecoder::ProgramBesideExecutable()
{
    char self[PATH_MAX];
    // readlink writes no terminating NUL, so the length it returns gives the string's size.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return std::string();
    std::string path(self, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // Keeps the trailing slash and appends the decoder's file name to the running executable's
    // folder.
    return path.substr(0, slash + 1) + "lumivox-pictures";
}

PictureDecoder::PictureDecoder()
    : m_limits(g_limits), m_program(g_program.empty() ? ProgramBesideExecutable() : g_program)
{
    // If the pipe fails, both ends stay -1. wake then writes nothing and the polls leave the pipe
    // out, so a cancel is noticed only when a poll times out.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
    m_thread = std::thread([this] { work(); });
}

PictureDecoder::~PictureDecoder()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Queued jobs are cancelled and dropped. The job being decoded meets m_stopping at its
        // next waitFor or pause and ends as stopped.
        m_stopping = true;
        for (auto& job : m_queue)
            job->cancelled = true;
        m_queue.clear();
    }
    wake();
    m_changed.notify_all();
    // The worker's last step is stopProcess(true), which kills and reaps a running decoder, so
    // joining waits for that too.
    m_thread.join();
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

void PictureDecoder::wake()
{
    if (m_wake[1] >= 0)
    {
        const char c = 0;
        // The pipe is non-blocking: a write to a full pipe fails and is ignored, because the bytes
        // already in it wake the poll anyway.
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
    }
}

wxString PictureDecoder::NotDecodedReason()
{
    return kNotDecoded;
}

long PictureDecoder::starts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_starts;
}

pid_t PictureDecoder::pid() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_pid is -1 while no decoder runs, and callers get 0 for that.
    return m_pid > 0 ? m_pid : 0;
}

std::shared_ptr<PictureJob> PictureDecoder::enqueue(DecodeRequest request, Done done, bool first)
{
    auto state = std::make_shared<PictureJob::State>();
    state->request = std::move(request);
    state->done = std::move(done);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Ids are taken under the lock so each request gets its own. A reply that carries another
        // id is refused by ParseReplyHeader.
        state->request.id = m_nextId++;
        // run() puts its job ahead of pictures submitted earlier, because its caller blocks until
        // the job ends.
        if (first)
            m_queue.push_front(state);
        else
            m_queue.push_back(state);
    }
    m_changed.notify_all();
    return std::make_shared<PictureJob>(state);
}

std::shared_ptr<PictureJob> PictureDecoder::submit(DecodeRequest request, Done done)
{
    return enqueue(std::move(request), std::move(done), false);
}

PictureResult PictureDecoder::run(DecodeRequest request, const std::function<bool()>& whileWaiting)
{
    // There is no callback: the result is read from the shared state below.
    std::shared_ptr<PictureJob> job = enqueue(std::move(request), nullptr, true);
    const std::shared_ptr<PictureJob::State>& state = job->m_state;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!state->finished)
    {
        if (!whileWaiting)
        {
            m_changed.wait(lock);
            continue;
        }
        // whileWaiting is called about every 10 ms while the job runs. It is called with the lock
        // released so that it may queue or cancel jobs itself.
        m_changed.wait_for(lock, std::chrono::milliseconds(10));
        if (state->finished)
            break;
        lock.unlock();
        const bool keep = whileWaiting();
        lock.lock();
        // A false from whileWaiting abandons the job unless it finished meanwhile, and the caller
        // then gets the stopped failure.
        if (!keep && !state->finished)
        {
            lock.unlock();
            job->cancel();
            PictureResult stopped;
            stopped.failure = kStopped;
            return stopped;
        }
    }
    return state->result;
}

void PictureDecoder::work()
{
    for (;;)
    {
        std::shared_ptr<PictureJob::State> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Sleeps until a job is queued or the instance stops. Stopping wins over any jobs
            // still queued.
            m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                break;
            job = m_queue.front();
            m_queue.pop_front();
            // A job cancelled while it was queued is skipped without starting a decoder.
            if (job->cancelled)
                continue;
        }
        // A wake meant for an earlier picture is not this one's.
        char drain[64];
        while (m_wake[0] >= 0 && ::read(m_wake[0], drain, sizeof drain) > 0)
        {
        }
        // The decode runs without m_mutex, so askers can queue or cancel jobs while it works.
        PictureResult result = decode(job);
        std::lock_guard<std::mutex> lock(m_mutex);
        // A job cancelled during its decode gets no result and no callback.
        if (job->cancelled)
            continue;
        job->result = std::move(result);
        job->finished = true;
        // The callback runs later on the application's main thread through CallAfter. With no
        // wxAppConsole the result is only stored.
        if (wxAppConsole* app = wxAppConsole::GetInstance(); job->done && app)
            app->CallAfter([job] {
                // Abandoned meanwhile: the asker is gone (cancel runs on this thread too).
                Done done;
                {
                    std::lock_guard<std::mutex> instance(g_instanceMutex);
                    // The decoder may be destroyed before the posted call runs. With no instance,
                    // nothing is delivered.
                    if (!g_instance)
                        return;
                    std::lock_guard<std::mutex> lock(g_instance->m_mutex);
                    done = std::move(job->done);
                }
                if (done)
                    done(job->result);
            });
        m_changed.notify_all();
    }
    stopProcess(true, nullptr);
}

PictureResult PictureDecoder::decode(const std::shared_ptr<PictureJob::State>& job)
{
    // The start count and running state are sampled before the exchange, so that afterwards it can
    // tell whether this picture went to a live decoder: one already running, or one started for
    // it.
    const long starts = this->starts();
    const bool running = pid() > 0;
    PictureResult result = exchange(job);
    std::lock_guard<std::mutex> lock(m_mutex);
    // A picture that ended the decoder it was given to; one abandoned does not count.
    const bool given = running || m_starts != starts;
    // A picture counts as a crash when it was given to a decoder, failed for any reason but
    // stopped, and left no decoder running. Any other given picture that was not stopped resets
    // the count. Pictures that never reached a decoder leave the count as it is.
    if (given && m_pid <= 0 && !result.ok && result.failure != kStopped)
        ++m_crashesInRow;
    else if (given && result.failure != kStopped)
        m_crashesInRow = 0;
    return result;
}

PictureResult PictureDecoder::exchange(const std::shared_ptr<PictureJob::State>& job)
{
    PictureResult result;
    const DecodeRequest& request = job->request;
    DecoderLimits limits;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        limits = m_limits;
    }
    // One that ended or was stopped while it waited costs no picture: another is started.
    if (m_socket >= 0 && state(false) != Running)
        stopProcess(true, nullptr);
    // Only when no decoder runs does it wait out the crash back-off and then start one. Either
    // step's failure leaves its reason in result.failure.
    if (m_socket < 0 && (!pause(job, result.failure) || !start(result.failure)))
        return result;
    // Taken before the request so EndReason can tell a kernel memory kill by a rise in the count.
    m_oomKills = OomKills();
    // One deadline covers sending the request and reading the whole reply.
    const Clock::time_point deadline = Clock::now() + limits.deadline;
    char header[decode_protocol::kReplyHeaderBytes];
    DecodeReply reply;
    uint64_t length = 0;
    if (!sendRequest(request, deadline, job, result.failure) ||
        !receive(header, sizeof header, deadline, job, result.failure))
        return result;
    // After a reply that fails the checks, the decoder's place in the stream is unknown, so it is
    // killed.
    if (!decode_protocol::ParseReplyHeader(header, request, reply, length))
    {
        stopProcess(true, nullptr);
        result.failure = kWrongReply;
        return result;
    }
    // The buffer grows as the bytes come, not as the header claims.
    while (reply.data.size() < length)
    {
        const size_t done = reply.data.size();
        // Example: a 1000000-byte body is read into 65536 bytes, then 131072, 262144, 524288 and
        // finally 1000000. A header that claims much but sends little therefore costs little
        // memory.
        reply.data.resize(static_cast<size_t>(std::min<uint64_t>(length, std::max<size_t>(done * 2, 1u << 16))));
        if (!receive(&reply.data[done], reply.data.size() - done, deadline, job, result.failure))
            return result;
    }
    // The decoder said it ends after this reply. It is reaped without a kill, and the next picture
    // starts another.
    if (reply.last)
        stopProcess(false, nullptr);
    if (reply.status == DecodeStatus::OutOfMemory)
    {
        result.failure = kTooMuchMemory;
        return result;
    }
    if (reply.status != DecodeStatus::Done)
    {
        result.failure = kNotDecoded;
        return result;
    }
    result.ok = true;
    result.info.format = reply.format;
    result.info.width = static_cast<int>(reply.fullWidth);
    result.info.height = static_cast<int>(reply.fullHeight);
    // Probe and Whole carry only the format and size filled in above.
    if (request.kind == DecodeKind::Convert)
        result.encoded = std::move(reply.data);
    else if (request.kind == DecodeKind::Show)
    {
        const size_t n = size_t(reply.width) * reply.height;
        // wxImage takes ownership of memory from malloc. The reply's length was checked to be
        // width*height*(3 or 4), so both copies stay within data.
        auto* rgb = static_cast<unsigned char*>(std::malloc(n * 3));
        if (!rgb)
        {
            result = PictureResult();
            result.failure = kTooMuchMemory;
            return result;
        }
        std::memcpy(rgb, reply.data.data(), n * 3);
        result.image = wxImage(int(reply.width), int(reply.height), rgb);
        if (reply.alpha)
        {
            auto* alpha = static_cast<unsigned char*>(std::malloc(n));
            // Alpha that cannot be allocated is dropped, and the picture is kept opaque.
            if (alpha)
            {
                std::memcpy(alpha, reply.data.data() + n * 3, n);
                result.image.SetAlpha(alpha);
            }
        }
        result.image.SetType(ToolkitImageType(reply.format));
    }
    return result;
}

std::chrono::milliseconds PictureDecoder::waitBeforeStart() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_crashesInRow < kCrashesBeforeWaiting)
        return std::chrono::milliseconds(0);
    // The doublings are capped at 8, so the shift stays small whatever the crash count.
    const long doublings = std::min<long>(m_crashesInRow - kCrashesBeforeWaiting, 8);
    return std::min(kLongestWaitBeforeStart, kFirstWait * (1L << doublings));
}

bool PictureDecoder::pause(const std::shared_ptr<PictureJob::State>& job, wxString& failure)
{
    // The back-off is waited out in pieces. A wake byte ends a poll early, so a cancel or stop is
    // seen at once. With fewer than kCrashesBeforeWaiting crashes the wait is zero and it returns
    // true at once.
    const Clock::time_point until = Clock::now() + waitBeforeStart();
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (job->cancelled || m_stopping)
            {
                failure = kStopped;
                return false;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return true;
        pollfd wake = {m_wake[0], POLLIN, 0};
        // With no pipe, poll watches nothing and simply sleeps for the rest of the wait.
        if (::poll(&wake, m_wake[0] >= 0 ? 1 : 0, static_cast<int>(left)) > 0)
        {
            char drain[64];
            while (::read(m_wake[0], drain, sizeof drain) > 0)
            {
            }
        }
    }
}

bool PictureDecoder::start(wxString& failure)
{
    std::string program;
    DecoderLimits limits;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        program = m_program;
        limits = m_limits;
    }
    // Only an absolute path (never a name looked up in PATH or the working folder) to a
    // regular file of the program's own: opened without following a link, owned by
    // root or the user, writable by no one else, and started from what was opened.
    const int exe = program.empty() || program[0] != '/' ? -1 : ::open(program.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (exe < 0 || ::fstat(exe, &st) != 0)
    {
        if (exe >= 0)
            ::close(exe);
        failure = NotStarted(program);
        return false;
    }
    if (!S_ISREG(st.st_mode) || (st.st_uid != 0 && st.st_uid != ::getuid()) || (st.st_mode & (S_IWGRP | S_IWOTH)))
    {
        ::close(exe);
        failure = NotOwn(program);
        return false;
    }
    int fds[2];
    // The decoder's standard error goes to /dev/null.
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // A stream socket pair: fds[0] stays in this process, and fds[1] becomes the decoder's
    // standard input and output.
    if (devNull < 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
    {
        ::close(exe);
        if (devNull >= 0)
            ::close(devNull);
        failure = NotStarted(program);
        return false;
    }
    // The limits reach the decoder as arguments, together with this process's id.
    const std::string cpu = "--cpu-seconds=" + std::to_string(limits.cpuSeconds);
    const std::string as = "--address-space=" + std::to_string(limits.addressSpace);
    const std::string parent = "--parent=" + std::to_string(::getpid());
    // Everything the child needs is built before the fork, so the child only duplicates
    // descriptors, resets signals and executes.
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(cpu.c_str()),
                               const_cast<char*>(as.c_str()), const_cast<char*>(parent.c_str()), nullptr};
    const std::vector<std::string> variables = DecoderEnvironment();
    std::vector<char*> env;
    for (const std::string& variable : variables)
        env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        // Only calls that are safe after a fork, up to the program's start. The
        // program's blocked and handled signals are not the decoder's.
        ::dup2(fds[1], 0);
        ::dup2(fds[1], 1);
        ::dup2(devNull, 2);
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig)
            ::sigaction(sig, &fallback, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::syscall(SYS_execveat, exe, "", argv.data(), env.data(), AT_EMPTY_PATH);
        ::_exit(127);
    }
    ::close(exe);
    ::close(devNull);
    ::close(fds[1]);
    // The parent's copies of the child's ends are closed above, so the decoder's exit shows as end
    // of stream on fds[0]. A failed fork closes the other end too.
    if (pid < 0)
    {
        ::close(fds[0]);
        failure = NotStarted(program);
        return false;
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    std::lock_guard<std::mutex> lock(m_mutex);
    // The socket was made non-blocking above, so send and recv return EAGAIN and every wait goes
    // through waitFor, where deadlines and cancels are checked. m_ended is reset for the new
    // process, and m_starts lets decode see that a decoder was started.
    m_socket = fds[0];
    m_pid = pid;
    m_ended = false;
    ++m_starts;
    return true;
}

PictureDecoder::ProcessState PictureDecoder::state(bool block)
{
    if (m_ended)
        return Ended;
    int status = 0;
    rusage usage{};
    // The non-blocking call also reports a stopped child, which waitFor reports as halted. The
    // blocking call waits only for the end.
    const pid_t r = ::wait4(m_pid, &status, block ? 0 : WNOHANG | WUNTRACED, &usage);
    if (r == m_pid && WIFSTOPPED(status))
        return Halted;
    // An error other than EINTR, such as a child that was already reaped, counts as ended with the
    // status left at 0.
    if (r == m_pid || (r < 0 && errno != EINTR))
    {
        m_ended = true;
        m_endStatus = status;
        m_endUsage = usage;
        return Ended;
    }
    return Running;
}

void PictureDecoder::stopProcess(bool kill, wxString* failure)
{
    // Closing the socket first is what asks a decoder to end by itself.
    if (m_socket >= 0)
        ::close(m_socket);
    pid_t pid;
    int cpuSeconds;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_socket = -1;
        pid = m_pid;
        cpuSeconds = m_limits.cpuSeconds;
    }
    if (pid <= 0)
        return;
    // With kill, SIGKILL is sent at once. Otherwise the decoder gets up to 200 polls 5 ms apart,
    // about 1 s, to end before it is killed.
    if (kill && !m_ended)
        ::kill(pid, SIGKILL);
    // Closed input ends a sound decoder at once; one that is not is killed.
    for (int i = 0; state(false) != Ended; ++i)
    {
        if (i == 200)
        {
            ::kill(pid, SIGKILL);
            // A blocking wait reaps the process once SIGKILL has been sent.
            state(true);
            break;
        }
        ::usleep(5000);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pid = -1;
    }
    // The reason is read from the end status and usage that state() stored when it reaped the
    // process.
    if (failure)
        *failure = EndReason(m_endStatus, m_endUsage, cpuSeconds, m_oomKills);
}

bool PictureDecoder::waitFor(short events, Clock::time_point deadline, const std::shared_ptr<PictureJob::State>& job,
                             wxString& failure)
{
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Each round checks for a cancel or stop, the deadline and a halted decoder, then
            // polls for at most 250 ms. A decoder stopped by a signal is therefore noticed within
            // a quarter second.
            if (job->cancelled || m_stopping)
            {
                failure = kStopped;
                break;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
        {
            failure = kNoAnswer;
            break;
        }
        if (state(false) == Halted)
        {
            failure = kHalted;
            break;
        }
        pollfd fds[2] = {{m_socket, events, 0}, {m_wake[0], POLLIN, 0}};
        const int n = ::poll(fds, m_wake[0] >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left, 250)));
        if (n < 0 && errno != EINTR)
        {
            failure = kCrashed;
            break;
        }
        // Wake bytes are drained so the next poll does not return at once; the loop's top then
        // sees any cancel.
        if (n > 0 && fds[1].revents)
        {
            char drain[64];
            while (::read(m_wake[0], drain, sizeof drain) > 0)
            {
            }
        }
        // Any event on the socket, including an error or hang-up, returns true. The next send or
        // recv then meets the error and stops the process with its reason.
        if (n > 0 && fds[0].revents)
            return true;
    }
    // Every way out except readiness kills the decoder, because its place in the exchange is
    // unknown.
    stopProcess(true, nullptr);
    return false;
}

bool PictureDecoder::sendRequest(const DecodeRequest& request, Clock::time_point deadline,
                                 const std::shared_ptr<PictureJob::State>& job, wxString& failure)
{
    const std::string header = decode_protocol::EncodeRequestHeader(request);
    // The header goes first, then the picture's bytes, each sent until all of it is written.
    for (const std::string* part : {&header, &request.bytes})
    {
        size_t done = 0;
        while (done < part->size())
        {
            // With MSG_NOSIGNAL, a decoder that has gone shows up here as an error rather than a
            // SIGPIPE to the program.
            const ssize_t w = ::send(m_socket, part->data() + done, part->size() - done, MSG_NOSIGNAL);
            if (w > 0)
            {
                done += static_cast<size_t>(w);
                continue;
            }
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            {
                if (!waitFor(POLLOUT, deadline, job, failure))
                    return false;
                continue;
            }
            // The decoder is gone: it ended on an earlier picture's account or now.
            stopProcess(false, &failure);
            return false;
        }
    }
    return true;
}

bool PictureDecoder::receive(char* p, size_t n, Clock::time_point deadline,
                             const std::shared_ptr<PictureJob::State>& job, wxString& failure)
{
    size_t done = 0;
    while (done < n)
    {
        const ssize_t r = ::recv(m_socket, p + done, n - done, 0);
        if (r > 0)
        {
            done += static_cast<size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            if (!waitFor(POLLIN, deadline, job, failure))
                return false;
            continue;
        }
        // recv returns 0 when the decoder closed its end. That or any other error stops the
        // process and takes the failure from how it ended.
        stopProcess(false, &failure);
        return false;
    }
    return true;
}
