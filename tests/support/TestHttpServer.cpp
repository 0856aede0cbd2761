/*
 * Serves scripted HTTP replies on a loopback port from one background thread, either plain or
 * through an OpenSSL server context built at startup. The constructor makes the optional key,
 * self-signed certificate and CA file, binds a listening socket, then starts run(). run() accepts
 * connections and hands each to serve(), one at a time. serve() reads the request head through a
 * Connection, records the parsed Request and copies the target's script under m_mutex, then plays
 * the steps. Waits are cut into SliceMs slices that recheck the shared stop flag, which the
 * destructor sets before joining the thread and removing the temporary files.
 */
#include "TestHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

constexpr int SliceMs = 20;                  // how often a waiting step looks at the stop flag
// The check runs before each read, so an accepted head can end up to one 4096-byte read past this
// limit.
constexpr size_t MaxRequestBytes = 65536;
// Applies separately to the TLS handshake and to receiving the request head, each timed from its
// own start.
constexpr auto RequestDeadline = std::chrono::seconds(10);

// Non-blocking descriptors make reads and writes return EAGAIN instead of stalling the server
// thread, which must keep rechecking the stop flag.
void SetNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Waits up to one slice for the socket; true when it is ready.
bool WaitFor(int fd, short events)
{
    pollfd p{fd, events, 0};
    // A timeout and a poll error both give false; callers loop and recheck their own condition.
    return poll(&p, 1, SliceMs) > 0;
}

// Builds one v3 extension from its config-style text, with the certificate as both subject and
// issuer. X509_add_ext stores its own copy, so the built extension is freed here either way.
bool AddExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

} // namespace

// The server's key, certificate and TLS context.
struct TestHttpServer::TlsContext
{
    // All three are owned here; OpenSSL's free functions accept null, so a make() that stopped
    // halfway is still cleaned up.
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    SSL_CTX* ctx = nullptr;

    ~TlsContext()
    {
        SSL_CTX_free(ctx);
        X509_free(cert);
        EVP_PKEY_free(key);
    }

    // `from` and `until`: the certificate's dates in seconds from now.
    bool make(const char* altName, long from, long until, bool askClient)
    {
        // If either allocation fails, whatever was made is left for the destructor.
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        if (!key || !cert)
            return false;
        // Version value 2 marks an X.509 v3 certificate, which the extensions below need.
        X509_set_version(cert, 2);
        // The mask keeps the serial within 31 bits, so it stays positive; servers started in
        // different seconds get different serials.
        ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(time(nullptr) & 0x7fffffff));
        // Both offsets count from now. Example: Local passes -3600 and 86400, so the certificate
        // is valid from an hour ago to a day ahead.
        X509_gmtime_adj(X509_getm_notBefore(cert), from);
        X509_gmtime_adj(X509_getm_notAfter(cert), until);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Test server"),
                                   -1, -1, 0);
        // The issuer is the subject itself, so the certificate is self-signed; this is why the
        // client can load this same certificate as its CA.
        X509_set_issuer_name(cert, name);
        // The certificate is both the server's and the client's trust anchor, hence CA:TRUE with
        // keyCertSign. The key identifier hashes the public key set above.
        if (!AddExtension(cert, NID_subject_alt_name, altName) ||
            !AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE") ||
            !AddExtension(cert, NID_key_usage, "critical,keyCertSign,digitalSignature") ||
            !AddExtension(cert, NID_subject_key_identifier, "hash") || X509_sign(cert, key, EVP_sha256()) == 0)
            return false;
        ctx = SSL_CTX_new(TLS_server_method());
        // A client that sends no certificate then fails the handshake.
        if (ctx && askClient)
            SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        return ctx && SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1;
    }

    // Writes the certificate only, never the key. The file is closed even when the write failed,
    // and both results must succeed.
    bool writePem(const std::string& path) const
    {
        FILE* f = fopen(path.c_str(), "w");
        if (!f)
            return false;
        const bool ok = PEM_write_X509(f, cert) == 1;
        return fclose(f) == 0 && ok;
    }
};

// One accepted connection, plain or TLS, on a non-blocking socket.
class TestHttpServer::Connection
{
public:
    // The socket becomes non-blocking before the SSL object uses it, so SSL calls report WANT_READ
    // or WANT_WRITE and go through retry(). m_stop refers to the server's flag, so the server must
    // outlive the connection.
    Connection(int fd, SSL_CTX* ctx, const std::atomic<bool>& stop) : m_fd(fd), m_stop(stop)
    {
        SetNonBlocking(fd);
        if (ctx)
        {
            m_ssl = SSL_new(ctx);
            SSL_set_fd(m_ssl, fd);
        }
    }
    ~Connection()
    {
        if (m_ssl)
        {
            // The close notify is sent once and not waited on. Shutting down the write side before
            // close lets the client see the end of the stream.
            SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
        shutdown(m_fd, SHUT_WR);
        close(m_fd);
    }

    bool handshake()
    {
        // SSL_accept is repeated until it completes, a hard error occurs, the server stops or
        // RequestDeadline passes. Each unfinished try waits a slice in retry().
        if (!m_ssl)
            return true;
        const auto deadline = std::chrono::steady_clock::now() + RequestDeadline;
        while (!m_stop && std::chrono::steady_clock::now() < deadline)
        {
            const int r = SSL_accept(m_ssl);
            if (r == 1)
                return true;
            if (!retry(r))
                return false;
        }
        return false;
    }

    // Some bytes: their count, 0 when the peer left or failed, -1 when none came yet.
    int readSome(char* buf, int size)
    {
        if (m_ssl)
        {
            const int r = SSL_read(m_ssl, buf, size);
            if (r > 0)
                return r;
            // WANT_READ or WANT_WRITE has already waited a slice in retry() and is reported as -1;
            // any other result means the peer is gone.
            return retry(r) ? -1 : 0;
        }
        const ssize_t r = recv(m_fd, buf, static_cast<size_t>(size), 0);
        if (r > 0)
            return static_cast<int>(r);
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        {
            // Waiting here lets callers loop on -1 without spinning.
            WaitFor(m_fd, POLLIN);
            return -1;
        }
        // A zero from recv is an orderly close; other errors also end the connection.
        return 0;
    }

    bool writeAll(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size())
        {
            if (m_stop)
                return false;
            const size_t n = bytes.size() - done;
            if (m_ssl)
            {
                // After a WANT result, done is unchanged, so the call is repeated with the same
                // pointer and length, as a retried SSL_write requires.
                const int r = SSL_write(m_ssl, bytes.data() + done, static_cast<int>(n));
                if (r > 0)
                    done += static_cast<size_t>(r);
                else if (!retry(r))
                    return false;
                continue;
            }
            // MSG_NOSIGNAL stops a send to a closed peer from raising SIGPIPE; the send fails with
            // an error instead.
            const ssize_t r = send(m_fd, bytes.data() + done, n, MSG_NOSIGNAL);
            if (r > 0)
                done += static_cast<size_t>(r);
            else if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                WaitFor(m_fd, POLLOUT);
            else
                return false;
        }
        return true;
    }

    // Relays bytes both ways between the client (a plain connection) and the connected
    // socket `other` until either side leaves or the server stops.
    void relay(int other)
    {
        SetNonBlocking(other);
        char buf[16384];
        while (!m_stop)
        {
            // Any revents, including hang-up or error, leads to a recv that returns 0 or fails,
            // and that ends the relay.
            pollfd p[2] = {{m_fd, POLLIN, 0}, {other, POLLIN, 0}};
            // A timeout or a poll error only goes round again to recheck m_stop.
            if (poll(p, 2, SliceMs) <= 0)
                continue;
            if (p[0].revents && !pass(m_fd, other, buf, sizeof buf))
                return;
            if (p[1].revents && !pass(other, m_fd, buf, sizeof buf))
                return;
        }
    }

private:
    // After an SSL call that did not finish: waits a slice when it may go on.
    bool retry(int r)
    {
        // SSL_get_error reads this thread's error queue, so it is called first. The queue is then
        // emptied so stale entries cannot skew a later call's result.
        const int e = SSL_get_error(m_ssl, r);
        ERR_clear_error();
        if (e == SSL_ERROR_WANT_READ)
            WaitFor(m_fd, POLLIN);
        else if (e == SSL_ERROR_WANT_WRITE)
            WaitFor(m_fd, POLLOUT);
        else
            return false;
        // Returns false for every other outcome, such as a closed connection or a protocol error.
        return true;
    }

    // Moves what `from` has to `to`; false when either side left.
    static bool pass(int from, int to, char* buf, size_t size)
    {
        // A would-block or interrupted recv counts as still open with nothing to move; zero means
        // the sender closed.
        const ssize_t n = recv(from, buf, size, 0);
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (n == 0)
            return false;
        // The whole chunk is written before returning, waiting on POLLOUT slices while the
        // receiver is full.
        for (ssize_t done = 0; done < n;)
        {
            const ssize_t w = send(to, buf + done, static_cast<size_t>(n - done), MSG_NOSIGNAL);
            if (w > 0)
                done += w;
            else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                WaitFor(to, POLLOUT);
            else
                return false;
        }
        return true;
    }

    // Owned: the destructor closes it.
    int m_fd;
    SSL* m_ssl = nullptr;
    const std::atomic<bool>& m_stop;
};

// Every piece is followed by its pause, including the last. Example: 10 bytes with piece 4 give
// Send 4, Pause, Send 4, Pause, Send 2, Pause. Empty bytes give an empty script.
TestHttpServer::Script TestHttpServer::Trickle(const std::string& bytes, size_t piece, int ms)
{
    Script s;
    for (size_t i = 0; i < bytes.size(); i += piece)
    {
        s.push_back(Send(bytes.substr(i, piece)));
        s.push_back(Pause(ms));
    }
    return s;
}

std::string TestHttpServer::Reply(const std::string& status, const std::string& headers, const std::string& body,
                                  bool withLength)
{
    std::string r = "HTTP/1.1 " + status + "\r\n" + headers;
    // The match is case-insensitive and can be anywhere in the headers. Example: Reply("200 OK",
    // "", "abc") gives the status line, "Content-Length: 3", a blank line and "abc".
    if (withLength && strcasestr(headers.c_str(), "content-length:") == nullptr)
        r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

std::string TestHttpServer::Request::target() const
{
    const size_t a = line.find(' ');
    const size_t b = line.find(' ', a + 1);
    return a == std::string::npos ? std::string() : line.substr(a + 1, b - a - 1);
}

std::string TestHttpServer::Request::header(const std::string& name) const
{
    // When a name repeats, the first one wins.
    for (const auto& h : headers)
        if (strcasecmp(h.first.c_str(), name.c_str()) == 0)
            return h.second;
    return std::string();
}

TestHttpServer::TestHttpServer(Tls tls)
{
    // TLS writes to a client that left raise SIGPIPE; this process lives on.
    signal(SIGPIPE, SIG_IGN);
    if (tls != Tls::None)
    {
        const char* tmp = getenv("TMPDIR");
        // TMPDIR is used only when it is an absolute path. mkdtemp replaces the X tail in place,
        // so dir must stay a writable buffer.
        std::string dir = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/lv-https-XXXXXX";
        m_tls = std::make_unique<TlsContext>();
        constexpr long Day = 86400;
        // Offsets in seconds: Expired spans two days ago to one day ago, NotYetValid one to two
        // days ahead, and the other modes an hour ago to a day ahead.
        const long from = tls == Tls::Expired ? -2 * Day : tls == Tls::NotYetValid ? Day : -3600;
        const long until = tls == Tls::Expired ? -Day : tls == Tls::NotYetValid ? 2 * Day : Day;
        // On any TLS failure the constructor returns with m_listen still -1, so ok() is false and
        // no thread starts.
        if (!mkdtemp(&dir[0]) || !m_tls->make(tls == Tls::OtherName ? "DNS:other.example" : "IP:127.0.0.1", from,
                                              until, tls == Tls::ClientCert))
            return;
        m_dir = dir;
        m_caFile = m_dir + "/ca.pem";
        if (!m_tls->writePem(m_caFile))
            return;
    }
    // Port 0 lets the kernel pick a free port, which getsockname reads back.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // While one connection is served, up to this backlog of others waits to be accepted.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    {
        if (fd >= 0)
            close(fd);
        return;
    }
    SetNonBlocking(fd);
    m_listen = fd;
    m_port = ntohs(addr.sin_port);
    // The thread starts last, once every member that run() reads has been set.
    m_thread = std::thread([this] { run(); });
}

TestHttpServer::~TestHttpServer()
{
    // The flag is set before the join so run() and the step being played can notice it and return.
    // The listening socket is closed only after that, because run() polls it.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        close(m_listen);
    if (!m_caFile.empty())
        unlink(m_caFile.c_str());
    if (!m_dir.empty())
        rmdir(m_dir.c_str());
}

std::string TestHttpServer::baseUrl() const
{
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

void TestHttpServer::script(const std::string& target, Script steps)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces any earlier script for the target. A connection already being served keeps the copy
    // it took.
    m_scripts[target] = std::move(steps);
}

std::vector<TestHttpServer::Request> TestHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Includes requests whose replies are still playing, since serve() records them before the
    // first step.
    return m_requests;
}

void TestHttpServer::ClearProxyVariables()
{
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                             "ALL_PROXY", "NO_PROXY"})
        unsetenv(name);
}

void TestHttpServer::run()
{
    // Connections are served one at a time: another client waits in the backlog until serve()
    // returns.
    while (!stopping())
    {
        if (!WaitFor(m_listen, POLLIN))
            continue;
        // Readiness can be stale; accept4 then fails on the non-blocking socket and the loop goes
        // round.
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            serve(fd);
    }
}

void TestHttpServer::serve(int fd)
{
    // The Connection's destructor closes fd on every return below.
    Connection conn(fd, m_tls ? m_tls->ctx : nullptr, m_stop);
    if (!conn.handshake())
        return;

    // The request line and headers.
    std::string head;
    char buf[4096];
    const auto deadline = std::chrono::steady_clock::now() + RequestDeadline;
    while (head.find("\r\n\r\n") == std::string::npos)
    {
        if (stopping() || head.size() > MaxRequestBytes || std::chrono::steady_clock::now() > deadline)
            return;
        const int n = conn.readSome(buf, sizeof buf);
        if (n == 0)
            return;
        if (n > 0)
            head.append(buf, static_cast<size_t>(n));
    }
    // Everything from the blank line on, including any body bytes already read, is dropped.
    head.erase(head.find("\r\n\r\n"));
    Request req;
    size_t pos = head.find("\r\n");
    req.line = head.substr(0, pos);
    // Each further CRLF line is split at its first colon, with leading spaces of the value
    // dropped; lines without a colon are skipped. Example: "Host:  a:1" gives ("Host", "a:1").
    while (pos != std::string::npos)
    {
        const size_t next = head.find("\r\n", pos + 2);
        const std::string line = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
        {
            size_t v = colon + 1;
            while (v < line.size() && line[v] == ' ')
                ++v;
            req.headers.emplace_back(line.substr(0, colon), line.substr(v));
        }
        pos = next;
    }

    // Unscripted targets get "HTTP/1.1 404 Not Found" with Content-Length: 0.
    Script steps{Send(Reply("404 Not Found", "", ""))};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The request is recorded before any step runs, so a test can see it while the reply is
        // paused or held.
        m_requests.push_back(req);
        const auto it = m_scripts.find(req.target());
        if (it != m_scripts.end())
            steps = it->second;
    }
    // After the last step serve() returns and the connection closes.
    for (const Step& step : steps)
    {
        if (step.kind == Step::Send)
        {
            if (!conn.writeAll(step.bytes))
                return;
        }
        else if (step.kind == Step::Pause)
        {
            // Sleeps in slices of at most SliceMs, so a stop cuts the pause short; an ms of zero
            // or less does not sleep.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.ms);
            while (!stopping() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min(SliceMs, step.ms)));
        }
        else if (step.kind == Step::Tunnel)
        {
            // The connect blocks. Whatever it gives, the connection ends after the relay, and
            // later steps are never played.
            const int other = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to.sin_port = htons(static_cast<uint16_t>(step.port));
            if (other >= 0 && connect(other, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
                conn.relay(other);
            if (other >= 0)
                close(other);
            return;
        }
        else if (step.kind == Step::Hold)
        {
            // The client may leave meanwhile: nothing more is sent then.
            while (!stopping() && !m_released)
                if (conn.readSome(buf, sizeof buf) == 0)
                    return;
        }
        else
        {
            // The remaining kind, Stall, reads and discards until the client leaves or the server
            // stops.
            while (!stopping() && conn.readSome(buf, sizeof buf) != 0)
            {
            }
        }
    }
}
