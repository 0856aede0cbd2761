// Runs the three batch tasks over every file of a generated folder, as the tool
// panels do with no row selected, and prints the time of each step and the memory
// size each command reports to the undo history.
//
// Usage: bench_tasks [files]   (default: 50000 files)
// The files ("Artist N - Title N.mp3", tagged "Title number N" / "Some Artist")
// are made in a private temporary folder that is removed at the end. Steps, each
// followed by undo and redo: an editor task writing two patterned fields, a rename
// "%A - %T" with a maximum length, a fill "%A - %T" from the file names. Progress
// goes to a headless target (shown at once, as for a long walk in the program).
#include "Mp3Maker.h"
#include "core/CommandTaskApply.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/Placeholders.h"
#include "core/ProgressUi.h"
#include "core/UndoHistory.h"
#include "tag/FieldService.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>
#include "BenchSupport.h"

namespace
{
bool Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

double s_worst = 0;

void Report(const char* name, UndoHistory& history, const std::function<void()>& apply)
{
    history.clear();
    const double run = Seconds(apply);
    const int64_t size = history.usedMemSize();
    const double undo = Seconds([&] { history.undo(); });
    const double redo = Seconds([&] { history.redo(); });
    s_worst = std::max({s_worst, run, undo, redo});
    std::printf("%-34s execute %6.3f s   undo %6.3f s   redo %6.3f s   memory %8.2f MB (%lld bytes)\n", name, run,
                undo, redo, size / 1048576.0, (long long)size);
}
} // namespace

int main(int argc, char** argv)
{
    const int files = FileCountArg(argc, argv, 50000);

    wxInitializer init;
    if (!init.IsOk())
        return 2;
    wxLog::EnableLogging(false);

    const std::string dir = MakeBenchFolder();
    if (dir.empty())
        return 2;
    const pid_t child = ::fork();
    if (child < 0)
        return 2;
    if (child == 0)
    {
        for (int i = 0; i < files; ++i)
        {
            char name[64];
            std::snprintf(name, sizeof name, "/Artist %05d - Title %05d.mp3", i, i);
            if (!Write(dir + name, mp3maker::TaggedFile(i)))
                ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        std::fprintf(stderr, "cannot write the files\n");
        return 2;
    }

    ConnectFieldFuncTables();
    ConnectPlaceholderTable();
    HeadlessProgress ui;
    {
        FilesCollection fc(ui);
        const double load = Seconds([&] { fc.fill(wxString(dir.c_str(), *wxConvFileName), false); });
        FilesChanger changer(fc);
        UndoHistory history;
        VectorSelFnumsFactory grid(ui);
        for (int i = 0; i < fc.count(); ++i)
            grid.m_rows.push_back(i);
        std::printf("files: %d (loaded in %.2f s), all rows, no selection\n", fc.count(), load);

        Report("editor: Album, Comment patterns", history, [&] {
            auto task = std::make_unique<TaskEditor>(CommonTag);
            task->add(MP3FieldCode::Album, wxS("%A - %T"));
            task->add(MP3FieldCode::Comment, wxS("Track %# of %A"));
            CommandTaskEditorApply(changer, history, grid, std::move(task)).execute();
        });
        Report("rename \"%A - %T\", at most 24", history, [&] {
            auto task = std::make_unique<TaskRename>(CommonTag);
            task->add(MP3FieldCode::Filename, wxS("%A - %T"));
            task->m_maxLength = 24;
            task->m_requiredFields = {MP3FieldCode::Artist, MP3FieldCode::Title};
            CommandTaskRenameApply(changer, history, grid, std::move(task)).execute();
        });
        history.clear();
        Report("fill \"%A - %T\" from names", history, [&] {
            auto task = std::make_unique<TaskFillTag>(CommonTag);
            task->add(MP3FieldCode::Filename, wxS("%A - %T"));
            task->m_onlyBlank = false;
            CommandTaskFillTagApply(changer, history, grid, std::move(task)).execute();
        });
        history.clear();
    }
    DisconnectFieldFuncTables();
    DisconnectPlaceholderTable();
    std::printf("slowest step: %.3f s (goal < 5 s at 50000 files)\n", s_worst);

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return ec ? 1 : 0;
}
