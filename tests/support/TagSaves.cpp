// Helpers of the tests that save through the tag engine.
#include "TestSupport.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "fio/FileIO.h"
#include "tag/MP3File.h"

// Saves the file with a 3000-character comment in a child process, after telling fio::Faults to
// exit at step n. The child answers 2 when the load fails, 3 when the save succeeds, and 4 when
// the save fails. The function answers true only for a normal exit with status 3.
bool KillGrownSaveAt(const wxString& path, long n, bool unnamedFiles)
{
    ChildProcess child([&] {
        fio::Faults::setUnnamedFiles(unnamedFiles);
        MP3File f(CommonTag);
        if (!f.load(path))
            return 2;
        f.setField(MP3FieldCode::Comment, wxString(wxS('q'), 3000));
        fio::Faults::exitAt(n);
        const bool ok = f.save();
        fio::Faults::reset();
        return ok ? 3 : 4;
    });
    EXPECT_TRUE(child.started());
    const std::optional<int> status = child.wait(ScaledBound(std::chrono::seconds(60)));
    // Any exit status other than 2 and 4 passes here, including the one the fault's exit gives; a
    // child that does not exit in time fails.
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) != 2 && WEXITSTATUS(*status) != 4);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 3;
}
