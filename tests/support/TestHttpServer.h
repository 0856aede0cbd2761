#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A scripted HTTP server for tests, plain or over TLS, on 127.0.0.1 at a free port.
// Each request target (path and query, as sent) plays the raw bytes scripted for it,
// step by step (sends, pauses, a stall), then the connection is closed; a target
// without a script gets a 404. Connections are served one after another on a thread
// of the server's own, which the destructor stops however the test ends (a stall
// ends there too).
//
// With TLS the server makes a key and a self-signed certificate when it starts (for
// 127.0.0.1, or for another name or out of its dates to test the checks) and writes
// the certificate into a private folder as the client's CA file; the folder goes with
// the server.
class TestHttpServer
{
public:
    enum class Tls
    {
        None,
        Local,       // a certificate for 127.0.0.1
        OtherName,   // a certificate for "other.example" only
        Expired,     // for 127.0.0.1, valid until yesterday
        NotYetValid, // for 127.0.0.1, valid from tomorrow
        ClientCert   // for 127.0.0.1; the server asks for the client's certificate
    };

    struct Step
    {
        enum Kind
        {
            Send,
            Pause,
            Stall,
            Hold,
            Tunnel
        };
        Kind kind = Send;
        std::string bytes;
        int ms = 0;
        int port = 0;
    };
    using Script = std::vector<Step>;

    static Step Send(std::string bytes) { return {Step::Send, std::move(bytes), 0}; }
    static Step Pause(int ms) { return {Step::Pause, std::string(), ms}; }
    // Holds the connection open, sending nothing, until the client leaves.
    static Step Stall() { return {Step::Stall, std::string(), 0}; }
    // Sends nothing until release() is called (or the client leaves); the steps after it
    // follow then.
    static Step Hold() { return {Step::Hold, std::string(), 0}; }
    // A proxy's tunnel: relays bytes both ways between the client and 127.0.0.1:<port>
    // until either side leaves (script it for the target "127.0.0.1:<port>" of a
    // CONNECT, after the proxy's "200" reply).
    static Step Tunnel(int port) { return {Step::Tunnel, std::string(), 0, port}; }
    // The bytes in pieces of `piece` bytes with a pause of `ms` after each.
    static Script Trickle(const std::string& bytes, size_t piece, int ms);

    // A whole reply: the status line ("HTTP/1.1 <status>"), the header lines given
    // (each ending in "\r\n"), a Content-Length of the body unless the headers name
    // one or `withLength` is false, the blank line and the body.
    static std::string Reply(const std::string& status, const std::string& headers, const std::string& body,
                             bool withLength = true);

    // A request as received.
    struct Request
    {
        std::string line;   // "GET /path?query HTTP/1.1"
        std::vector<std::pair<std::string, std::string>> headers;
        std::string target() const;
        // The value of a header (name without regard to case); "" when absent.
        std::string header(const std::string& name) const;
    };

    explicit TestHttpServer(Tls tls = Tls::None);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // False when it could not start (the test should fail).
    bool ok() const { return m_listen >= 0; }
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    std::string baseUrl() const;
    // The certificate as a PEM file (TLS only, else "").
    const std::string& caFile() const { return m_caFile; }

    void script(const std::string& target, Script steps);
    void script(const std::string& target, const std::string& bytes) { script(target, Script{Send(bytes)}); }
    std::vector<Request> requests() const;
    // Ends every Hold, the running one and those to come.
    void release() { m_released = true; }

    // Removes the proxy variables from the environment, so a client reaches the server.
    static void ClearProxyVariables();

private:
    struct TlsContext;
    class Connection;
    void run();
    void serve(int fd);
    bool stopping() const { return m_stop.load(); }

    int m_listen = -1;
    int m_port = 0;
    std::string m_dir;
    std::string m_caFile;
    std::unique_ptr<TlsContext> m_tls;
    mutable std::mutex m_mutex;
    std::map<std::string, Script> m_scripts;
    std::vector<Request> m_requests;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};
