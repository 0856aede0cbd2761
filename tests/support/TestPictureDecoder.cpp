// The picture decoder of the tests: the program's decoder with test-only formats whose
// decoders fail as a broken one would. A picture "LVTEST:<what>" makes it
//   crash   end on SIGSEGV
//   abort   end on SIGABRT (as a double free does)
//   loop    spin on the CPU for ever
//   sleep   wait for ever without using the CPU
//   hog     allocate memory until none is left
// and any other such picture decode as a 2x2 image.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <list>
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
        char text[32] = {};
        stream.Read(text, sizeof text - 1);
        const std::string what(text, stream.LastRead());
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
        char magic[7];
        return stream.Read(magic, sizeof magic).LastRead() == sizeof magic && std::memcmp(magic, "LVTEST:", 7) == 0;
    }
};
} // namespace

int main(int argc, char** argv)
{
    wxImage::AddHandler(new BrokenHandler);
    return PictureDecoderMain(argc, argv);
}
