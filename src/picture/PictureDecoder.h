#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <sys/resource.h>
#include <sys/types.h>
#include <wx/image.h>

#include "picture/DecodeProtocol.h"

// What the decoder made of a picture.
struct PictureResult
{
    bool ok = false;
    ImageInfo info;        // the format the decoder took the bytes as and the picture's own size
    wxImage image;         // Show: the pixels at the size asked, of the format decoded
    std::string encoded;   // Convert: the new encoding
    // Why there is nothing, in words for the user ("its decoding takes too long");
    // empty when ok.
    wxString failure;
};

// The limits the decoder runs under.
struct DecoderLimits
{
    int cpuSeconds = 5;                       // CPU time of one picture
    uint64_t addressSpace = uint64_t(2) << 30;  // 0: none (sanitizer builds map terabytes)
    std::chrono::milliseconds deadline{10000};  // wall-clock time of one picture
};

// One picture asked of the decoder. Dropping the last handle, or cancel(), abandons
// it: a picture still waiting is never decoded, a running decode is ended (the decoder
// is killed and started again for the next picture), and its callback never runs.
class PictureJob
{
public:
    struct State;
    explicit PictureJob(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    ~PictureJob();
    PictureJob(const PictureJob&) = delete;
    PictureJob& operator=(const PictureJob&) = delete;

    void cancel();
    bool done() const;

private:
    friend class PictureDecoder;
    std::shared_ptr<State> m_state;
};

// The program's picture decoder: a process of its own (PictureDecoderMain), started
// with an argument list at the first picture and kept while the program runs, fed one
// picture at a time by a thread of this class. A picture whose decoder crashes, passes
// a limit or the deadline costs only that picture: it fails with the reason, and the
// process is started again for the next one. Its replies are checked as any outside
// data (DecodeProtocol.h).
//
// The decoding program is found beside the program's own executable (SetProgram
// names another, as the tests do); never through PATH or the working folder. It is
// started, with an empty environment, only from a file of the program's own (opened
// without following a link, owned by root or the user, writable by no one else).
// A decoder that ended or was stopped from outside while it waited costs no picture.
class PictureDecoder
{
public:
    using Done = std::function<void(const PictureResult&)>;

    // The longest a start waits after pictures in a row that ended the decoder.
    static constexpr std::chrono::milliseconds kLongestWaitBeforeStart{1600};

    static PictureDecoder& Instance();
    // Stops the decoder (the process ends) and abandons every picture asked.
    static void Destroy();
    // The decoding program (an absolute path) and the limits of the processes started
    // from now on.
    static void SetProgram(const std::string& path);
    static void SetLimits(const DecoderLimits& limits);
    static DecoderLimits Limits();
    // The decoder beside this process's executable: "<its folder>/lumivox-pictures".
    static std::string ProgramBesideExecutable();

    // Asks for a picture; `done` runs on the toolkit's main thread (from its event
    // queue) unless the job was abandoned first.
    std::shared_ptr<PictureJob> submit(DecodeRequest request, Done done);
    // Asks for a picture ahead of those waiting and waits for it, calling `whileWaiting`
    // every few milliseconds (it may dispatch events); when that returns false the
    // picture is abandoned and the result fails as stopped.
    PictureResult run(DecodeRequest request, const std::function<bool()>& whileWaiting = {});

    // Why a picture that does not decode is not shown, in words for the user.
    static wxString NotDecodedReason();

    // Processes started so far, and the running one's id (0 for none): for tests.
    long starts() const;
    pid_t pid() const;
    // How long the next start waits: after a few pictures in a row that ended the
    // decoder, a while, longer each time; none after a picture it answered.
    std::chrono::milliseconds waitBeforeStart() const;

private:
    PictureDecoder();
    ~PictureDecoder();

    std::shared_ptr<PictureJob> enqueue(DecodeRequest request, Done done, bool first);
    void work();
    PictureResult decode(const std::shared_ptr<PictureJob::State>& job);
    PictureResult exchange(const std::shared_ptr<PictureJob::State>& job);
    bool pause(const std::shared_ptr<PictureJob::State>& job, wxString& failure);
    bool start(wxString& failure);
    enum ProcessState
    {
        Running,
        Halted,   // stopped by a signal
        Ended,    // and reaped
    };
    ProcessState state(bool block);
    void stopProcess(bool kill, wxString* failure);
    bool sendRequest(const DecodeRequest& request, std::chrono::steady_clock::time_point deadline,
                     const std::shared_ptr<PictureJob::State>& job, wxString& failure);
    bool receive(char* p, size_t n, std::chrono::steady_clock::time_point deadline,
                 const std::shared_ptr<PictureJob::State>& job, wxString& failure);
    bool waitFor(short events, std::chrono::steady_clock::time_point deadline,
                 const std::shared_ptr<PictureJob::State>& job, wxString& failure);
    void wake();

    friend class PictureJob;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<PictureJob::State>> m_queue;
    bool m_stopping = false;
    uint32_t m_nextId = 1;
    int m_wake[2] = {-1, -1};   // a pipe that wakes the thread from a wait on the decoder
    // The process (the worker thread's alone).
    pid_t m_pid = -1;
    int m_socket = -1;
    bool m_ended = false;
    int m_endStatus = 0;
    struct rusage m_endUsage = {};
    long long m_oomKills = -1;   // the kernel's count when the picture was sent
    long m_starts = 0;
    long m_crashesInRow = 0;
    DecoderLimits m_limits;
    std::string m_program;
    std::thread m_thread;
};
