// The picture decoder of the tests: the program's decoder with test-only formats whose
// decoders fail as a broken one would. A picture holding "LVTEST:<what>" in its first
// 64 bytes (after another format's header, say, so that the program takes it for a
// picture of that format) makes it
//   crash   end on SIGSEGV
//   abort   end on SIGABRT (as a double free does)
//   loop    spin on the CPU for ever
//   sleep   wait for ever without using the CPU
//   hog     allocate memory until none is left
// and any other such picture decode as a 2x2 image.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <thread>
#include <vector>
#include <wx/image.h>
#include <wx/stream.h>

#include "picture/PictureDecoderMain.h"

namespace
{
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
        char text[64];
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
        else if (what == "LVTEST:hog")
        {
            std::list<std::vector<char>> held;
            for (;;)
                held.emplace_back(size_t(64) << 20, '\1');
        }
        image->Create(2, 2);
        return true;
    }

protected:
    bool DoCanRead(wxInputStream& stream) override
    {
        char head[64];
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
