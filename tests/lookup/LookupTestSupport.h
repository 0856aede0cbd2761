#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "lookup/HttpClient.h"
#include "tag/Mcdi.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <zlib.h>

// A CD identifier listing these offsets (tracks, then the lead-out), read from an
// MCDI frame body in its text form.
inline std::shared_ptr<Mcdi> MakeMcdi(const std::vector<uint32_t>& offsets)
{
    auto hex = [](uint32_t v) {
        char buf[9];
        std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(v));
        return std::string(buf);
    };
    std::string text = hex(static_cast<uint32_t>(offsets.size() - 1));
    for (uint32_t o : offsets)
        text += "+" + hex(o);
    std::string body;
    for (char c : text)
        body += std::string{c, '\0'};
    auto mcdi = std::make_shared<Mcdi>(body.size(), reinterpret_cast<const unsigned char*>(body.data()));
    return mcdi;
}

// The options of a client of the tests' local servers: no host but 127.0.0.1 is ever
// looked up, a wait ends after `timeoutSeconds` and the whole request after the longer
// of that and its usual limit (both scaled by LV_TEST_TIME_SCALE), so that a test's
// long limit is not cut short by the whole request's.
inline HttpOptions LocalOptions(long timeoutSeconds = 10)
{
    const auto scaled = [](long seconds) {
        return static_cast<long>(ScaledBound(std::chrono::seconds(seconds)).count() / 1000);
    };
    HttpOptions o;
    o.timeoutSeconds = scaled(timeoutSeconds);
    o.requestSeconds = std::max(o.timeoutSeconds, scaled(o.requestSeconds));
    o.mayResolve = [](const wxString& host) { return host == wxS("127.0.0.1"); };
    return o;
}

// "http://127.0.0.1:<port>" of a port nobody listens on.
inline std::string ClosedPortUrl()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    EXPECT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
    EXPECT_EQ(0, getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len));
    close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

// A picture of one colour, encoded as the type says (PNG or JPEG).
inline std::string EncodedPicture(wxBitmapType type, int width, int height, unsigned char red = 200,
                                  unsigned char green = 40, unsigned char blue = 40)
{
    wxImage img(width, height);
    img.SetRGB(wxRect(0, 0, width, height), red, green, blue);
    wxMemoryOutputStream out;
    EXPECT_TRUE(img.SaveFile(out, type));
    std::string bytes(static_cast<size_t>(out.GetLength()), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

// The text in the gzip format, as a server sends a reply of that coding.
inline std::string Gzip(const std::string& text)
{
    z_stream z{};
    EXPECT_EQ(Z_OK, deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY));
    std::string out(deflateBound(&z, text.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(Z_STREAM_END, deflate(&z, Z_FINISH));
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A gate that a thread of the code under test waits at (a parse's start hook) until the
// test opens it, or the wait bound passes. Shared by the hook and the test.
class TestGate
{
public:
    // Waits until opened; the thread that waited is noted.
    void pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_thread = std::this_thread::get_id();
        m_waiting = true;
        m_changed.wait_for(lock, ScaledBound(kWaitBound), [this] { return m_open; });
        m_waiting = false;
        ++m_passed;
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // A thread waits at the gate now.
    bool waiting() const { return m_waiting; }
    // How many have passed it.
    int passed() const { return m_passed; }
    std::thread::id thread() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_thread;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    std::atomic<bool> m_waiting{false};
    std::atomic<int> m_passed{0};
    std::thread::id m_thread;
};
