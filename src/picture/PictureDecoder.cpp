#include "picture/PictureDecoder.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/app.h>

#include "picture/ImageHandlers.h"

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

std::mutex g_instanceMutex;
PictureDecoder* g_instance = nullptr;
std::string g_program;
#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t kAddressSpace = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr uint64_t kAddressSpace = 0;
#else
constexpr uint64_t kAddressSpace = uint64_t(2) << 30;
#endif
#else
constexpr uint64_t kAddressSpace = uint64_t(2) << 30;
#endif
DecoderLimits g_limits = {5, kAddressSpace, std::chrono::milliseconds(10000)};

const wxString kTooLong = wxS("its decoding takes too long");
const wxString kTooMuchMemory = wxS("its decoding needs too much memory");
const wxString kCrashed = wxS("its decoder crashed");
const wxString kWrongReply = wxS("its decoder sent a wrong reply");
const wxString kStopped = wxS("stopped");
const wxString kNotDecoded = wxS("it is damaged, or in a form the program cannot read");

wxString NotStarted(const std::string& program)
{
    return wxS("the picture decoder ") + wxString::FromUTF8(program.c_str()) + wxS(" could not be started");
}
} // namespace

struct PictureJob::State
{
    DecodeRequest request;
    PictureDecoder::Done done;
    bool cancelled = false;   // under the decoder's mutex
    bool finished = false;
    PictureResult result;
};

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
        if (m_state->cancelled || m_state->finished)
            return;
        m_state->cancelled = true;
    }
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
    if (!g_instance)
        g_instance = new PictureDecoder;
    return *g_instance;
}

void PictureDecoder::Destroy()
{
    PictureDecoder* decoder = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        std::swap(decoder, g_instance);
    }
    delete decoder;
}

void PictureDecoder::SetProgram(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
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
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return std::string();
    std::string path(self, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash + 1) + "lumivox-pictures";
}

PictureDecoder::PictureDecoder()
    : m_limits(g_limits), m_program(g_program.empty() ? ProgramBesideExecutable() : g_program)
{
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
    m_thread = std::thread([this] { work(); });
}

PictureDecoder::~PictureDecoder()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        for (auto& job : m_queue)
            job->cancelled = true;
        m_queue.clear();
    }
    wake();
    m_changed.notify_all();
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
    return m_pid > 0 ? m_pid : 0;
}

std::shared_ptr<PictureJob> PictureDecoder::enqueue(DecodeRequest request, Done done, bool first)
{
    auto state = std::make_shared<PictureJob::State>();
    state->request = std::move(request);
    state->done = std::move(done);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        state->request.id = m_nextId++;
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
        m_changed.wait_for(lock, std::chrono::milliseconds(10));
        if (state->finished)
            break;
        lock.unlock();
        const bool keep = whileWaiting();
        lock.lock();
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
            m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                break;
            job = m_queue.front();
            m_queue.pop_front();
            if (job->cancelled)
                continue;
        }
        // A wake meant for an earlier picture is not this one's.
        char drain[64];
        while (m_wake[0] >= 0 && ::read(m_wake[0], drain, sizeof drain) > 0)
        {
        }
        PictureResult result = decode(job);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (job->cancelled)
            continue;
        job->result = std::move(result);
        job->finished = true;
        if (wxAppConsole* app = wxAppConsole::GetInstance(); job->done && app)
            app->CallAfter([job] {
                // Abandoned meanwhile: the asker is gone (cancel runs on this thread too).
                Done done;
                {
                    std::lock_guard<std::mutex> instance(g_instanceMutex);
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
    PictureResult result;
    const DecodeRequest& request = job->request;
    DecoderLimits limits;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        limits = m_limits;
    }
    if (m_socket < 0 && !start(result.failure))
        return result;
    const Clock::time_point deadline = Clock::now() + limits.deadline;
    char header[decode_protocol::kReplyHeaderBytes];
    DecodeReply reply;
    uint64_t length = 0;
    if (!sendRequest(request, deadline, job, result.failure) ||
        !receive(header, sizeof header, deadline, job, result.failure))
        return result;
    if (!decode_protocol::ParseReplyHeader(header, request, reply, length))
    {
        stopProcess(true, nullptr);
        result.failure = kWrongReply;
        return result;
    }
    reply.data.resize(static_cast<size_t>(length));
    if (length > 0 && !receive(&reply.data[0], reply.data.size(), deadline, job, result.failure))
        return result;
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
    if (request.kind == DecodeKind::Convert)
        result.encoded = std::move(reply.data);
    else if (request.kind == DecodeKind::Show)
    {
        const size_t n = size_t(reply.width) * reply.height;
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

bool PictureDecoder::start(wxString& failure)
{
    std::string program;
    DecoderLimits limits;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        program = m_program;
        limits = m_limits;
    }
    // Only an absolute path to a regular file: never a name looked up in PATH or the
    // working folder.
    struct stat st;
    if (program.empty() || program[0] != '/' || ::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    {
        failure = NotStarted(program);
        return false;
    }
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
    {
        failure = NotStarted(program);
        return false;
    }
    const std::string cpu = "--cpu-seconds=" + std::to_string(limits.cpuSeconds);
    const std::string as = "--address-space=" + std::to_string(limits.addressSpace);
    const std::string parent = "--parent=" + std::to_string(::getpid());
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(cpu.c_str()),
                               const_cast<char*>(as.c_str()), const_cast<char*>(parent.c_str()), nullptr};
    // The decoder needs no display.
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0)
            env.push_back(*e);
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The program's blocked and ignored signals are not the decoder's.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int err = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[1]);
    if (err != 0)
    {
        ::close(fds[0]);
        failure = NotStarted(program);
        return false;
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_socket = fds[0];
    m_pid = pid;
    ++m_starts;
    return true;
}

void PictureDecoder::stopProcess(bool kill, wxString* failure)
{
    if (m_socket >= 0)
        ::close(m_socket);
    pid_t pid;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_socket = -1;
        pid = m_pid;
        m_pid = -1;
    }
    if (pid <= 0)
        return;
    if (kill)
        ::kill(pid, SIGKILL);
    int status = 0;
    // Closed input ends a sound decoder at once; one that is not is killed.
    for (int i = 0; i < 200; ++i)
    {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            break;
        if (i == 199)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(5000);
    }
    if (!failure)
        return;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
        *failure = kTooLong;
    else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        *failure = kTooMuchMemory;   // not ours: the kernel's, out of memory
    else
        *failure = kCrashed;
}

bool PictureDecoder::waitFor(short events, Clock::time_point deadline, const std::shared_ptr<PictureJob::State>& job,
                             wxString& failure)
{
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (job->cancelled || m_stopping)
            {
                failure = kStopped;
                break;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
        {
            failure = kTooLong;
            break;
        }
        pollfd fds[2] = {{m_socket, events, 0}, {m_wake[0], POLLIN, 0}};
        const int n = ::poll(fds, m_wake[0] >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (n < 0 && errno != EINTR)
        {
            failure = kCrashed;
            break;
        }
        if (n > 0 && fds[1].revents)
        {
            char drain[64];
            while (::read(m_wake[0], drain, sizeof drain) > 0)
            {
            }
        }
        if (n > 0 && fds[0].revents)
            return true;
    }
    stopProcess(true, nullptr);
    return false;
}

bool PictureDecoder::sendRequest(const DecodeRequest& request, Clock::time_point deadline,
                                 const std::shared_ptr<PictureJob::State>& job, wxString& failure)
{
    const std::string header = decode_protocol::EncodeRequestHeader(request);
    for (const std::string* part : {&header, &request.bytes})
    {
        size_t done = 0;
        while (done < part->size())
        {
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
        stopProcess(false, &failure);
        return false;
    }
    return true;
}
