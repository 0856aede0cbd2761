// The picture decoder of the tests: the program's decoder with test-only formats whose
// decoders fail as a broken one would, or as one taken over by a crafted picture would
// act. A picture holding "LVTEST:<what>" in its first 256 bytes (after another
// format's header, say, so that the program takes it for a picture of that format)
// makes it
//   crash         end on SIGSEGV
//   abort         end on SIGABRT (as a double free does)
//   exit          end with status 0
//   loop          spin on the CPU for ever
//   sleep         wait for ever without using the CPU
//   hog           allocate more memory at once than any decoder may have
//   claim         reply that 100 MB of a conversion follow, and send none
//   open:PATH     create the file PATH
//   connect:PORT  connect to 127.0.0.1:PORT and send a byte
//   exec:PATH     run /bin/sh to create the file PATH
//   fork:PATH     start a process that creates the file PATH
// and any other such picture (and each of the last four, when it could) decode as a
// 2x2 image.
#include <arpa/inet.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/image.h>
#include <wx/stream.h>

#include "picture/PictureDecoderMain.h"

namespace
{
// The text after `what` when the picture asks for it.
bool Asks(const std::string& picture, const std::string& what, std::string& argument)
{
    if (picture.rfind(what, 0) != 0)
        return false;
    argument = picture.substr(what.size());
    argument = argument.substr(0, argument.find_first_of(std::string("\0\n", 2)));
    return true;
}

// What a decoder taken over would do; each ends quietly where it cannot.
void Escape(const std::string& what)
{
    std::string argument;
    if (Asks(what, "LVTEST:open:", argument))
    {
        const int fd = ::open(argument.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    else if (Asks(what, "LVTEST:connect:", argument))
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(std::atoi(argument.c_str())));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
            [[maybe_unused]] const ssize_t n = ::write(fd, "x", 1);
        if (fd >= 0)
            ::close(fd);
    }
    else if (Asks(what, "LVTEST:exec:", argument))
    {
        const std::string command = ": > '" + argument + "'";
        char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(command.c_str()),
                              nullptr};
        ::execv("/bin/sh", argv);
    }
    else if (Asks(what, "LVTEST:fork:", argument))
    {
        const pid_t child = ::fork();
        if (child == 0)
        {
            ::open(argument.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            ::_exit(0);
        }
        if (child > 0)
            ::waitpid(child, nullptr, 0);
    }
}

// Replies to the conversion asked that 100 MB follow, sends none and waits.
void ClaimAndWait()
{
    DecodeReply reply;
    reply.id = DecodingRequestId();
    reply.status = DecodeStatus::Done;
    reply.format = ImageFormat::Bmp;
    std::string header = decode_protocol::EncodeReplyHeader(reply);
    const uint32_t claimed = 100u << 20;
    for (int i = 0; i < 4; ++i)
        header[header.size() - 4 + i] = static_cast<char>(claimed >> (8 * i));
    [[maybe_unused]] const ssize_t n = ::write(1, header.data(), header.size());
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

class BrokenHandler : public wxImageHandler
{
public:
    BrokenHandler()
    {
        SetName(wxS("Broken decoders"));
        SetExtension(wxS("lvtest"));
        SetType(static_cast<wxBitmapType>(wxBITMAP_TYPE_ANY + 100));
        SetMimeType(wxS("image/x-lvtest"));
    }

    bool LoadFile(wxImage* image, wxInputStream& stream, bool, int) override
    {
        char text[256];
        stream.Read(text, sizeof text);
        const std::string head(text, stream.LastRead());
        const std::string what = head.substr(std::min(head.find("LVTEST:"), head.size()));
        volatile unsigned long spin = 0;
        if (what == "LVTEST:crash")
            std::raise(SIGSEGV);
        else if (what == "LVTEST:abort")
            std::abort();
        else if (what == "LVTEST:loop")
            for (;;)
                spin = spin + 1;
        else if (what == "LVTEST:sleep")
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        else if (what == "LVTEST:exit")
            ::_exit(0);
        else if (what == "LVTEST:hog")
        {
            std::vector<char> held(size_t(64) << 30, '\1');
            spin = held.back();
        }
        else if (what == "LVTEST:claim")
            ClaimAndWait();
        Escape(what);
        image->Create(2, 2);
        return true;
    }

protected:
    bool DoCanRead(wxInputStream& stream) override
    {
        char head[256];
        stream.Read(head, sizeof head);
        return std::string(head, stream.LastRead()).find("LVTEST:") != std::string::npos;
    }
};
} // namespace

int main(int argc, char** argv)
{
    wxImage::AddHandler(new BrokenHandler);
    return PictureDecoderMain(argc, argv);
}
