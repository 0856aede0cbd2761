/*
 * Runs the calling test a second time under a dark GTK theme, in a child that executes the same
 * test program, and brings back the pictures that run took. The two runs exchange them as PNG
 * files in a temporary folder. The folder's path travels in an environment variable, which also
 * tells the child that it is the dark run. InkOf and Lightness measure a picture's background and
 * ink, so that the light and dark pictures can be compared.
 */
#include "DarkThemeRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/filename.h>

#include "ChildProcess.h"
#include "TestSupport.h"

namespace
{
const char* const kFolderVariable = "LV_DARK_THEME_PICTURES";

wxString PicturePath(const wxString& folder, const std::string& name)
{
    return folder + wxS("/") + wxString::FromUTF8(name) + wxS(".png");
}

// The environment of the test program's run under the dark theme, its pictures going
// to `folder`: the whole test, not a shard's part of it.
std::vector<std::string> DarkEnvironment(const wxString& folder)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
    {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // The shard variables are dropped so that sharding cannot filter out the one named test.
        // GTEST_OUTPUT is dropped so that the child writes no report over the parent's.
        if (name != "GTK_THEME" && name != kFolderVariable && name != "GTEST_TOTAL_SHARDS" &&
            name != "GTEST_SHARD_INDEX" && name != "LV_TEST_EXCLUDE" && name != "GTEST_OUTPUT")
            env.push_back(entry);
    }
    env.push_back("GTK_THEME=Adwaita:dark");
    env.push_back(std::string(kFolderVariable) + "=" + folder.utf8_string());
    return env;
}
} // namespace

bool InDarkThemeRun()
{
    const char* folder = std::getenv(kFolderVariable);
    // An empty value counts as unset.
    return folder && *folder;
}

Pictures PicturesUnderDarkTheme(const Pictures& pictures)
{
    if (InDarkThemeRun())
    {
        const wxString folder = wxString::FromUTF8(std::getenv(kFolderVariable));
        for (const auto& [name, picture] : pictures)
            EXPECT_TRUE(picture.IsOk() && picture.SaveFile(PicturePath(folder, name), wxBITMAP_TYPE_PNG)) << name;
        return pictures;
    }
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = std::string(info->test_suite_name()) + "." + info->name();
    TempDir folder;
    // Made before the fork: the child only calls exec.
    std::vector<std::string> env = DarkEnvironment(folder.path());
    // envp points into the strings of env, which must stay alive until the exec.
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=" + test;
    // /proc/self/exe runs the same test binary again.
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), filter.data(), nullptr};
    ChildProcess child(
        [&] {
            ::execve(argv[0], argv, envp.data());
            return 127;
        },
        std::chrono::seconds(300));
    // The wait is bounded below the child's 300 s alarm. On a timeout the status is empty, the
    // check fails, and the child's destructor stops it.
    const std::optional<int> status = child.wait(ScaledBound(std::chrono::milliseconds(240000)));
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "the run under the dark theme failed: " << (status ? *status : -1);
    Pictures dark;
    for (const auto& entry : pictures)
    {
        wxImage picture;
        const wxString path = PicturePath(folder.path(), entry.first);
        EXPECT_TRUE(wxFileName::FileExists(path) && picture.LoadFile(path, wxBITMAP_TYPE_PNG)) << entry.first;
        // A picture that is missing or unreadable is stored as an invalid image.
        dark[entry.first] = picture;
    }
    return dark;
}

double Lightness(const wxColour& colour)
{
    // Luma weights scaled to 0..1; for example, pure red (255,0,0) gives 0.299.
    return (0.299 * colour.Red() + 0.587 * colour.Green() + 0.114 * colour.Blue()) / 255.0;
}

Ink InkOf(const wxImage& picture)
{
    Ink ink;
    if (!picture.IsOk())
        return ink;
    std::map<unsigned long, int> counts;
    // wxImage data is packed RGB, three bytes per pixel, which is why p steps by 3.
    const unsigned char* p = picture.GetData();
    const size_t pixels = size_t(picture.GetWidth()) * size_t(picture.GetHeight());
    for (size_t i = 0; i < pixels; ++i, p += 3)
        ++counts[(unsigned long)p[0] << 16 | (unsigned long)p[1] << 8 | p[2]];
    unsigned long most = 0;
    int mostCount = 0;
    for (const auto& [rgb, count] : counts)
        if (count > mostCount)
        {
            most = rgb;
            mostCount = count;
        }
    ink.backgroundColour = wxColour((most >> 16) & 0xff, (most >> 8) & 0xff, most & 0xff);
    ink.background = Lightness(ink.backgroundColour);
    // Ink starts at the background, so a one-colour picture has a contrast of 0.
    ink.ink = ink.background;
    for (const auto& entry : counts)
    {
        const double l = Lightness(wxColour((entry.first >> 16) & 0xff, (entry.first >> 8) & 0xff, entry.first & 0xff));
        // Even a single pixel can decide the ink. With a white background (1.0) and pixels at 0.5
        // and 0.2, the ink becomes 0.2.
        if (std::abs(l - ink.background) > std::abs(ink.ink - ink.background))
            ink.ink = l;
    }
    return ink;
}
