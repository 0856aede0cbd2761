// Drops the snapshots of saved files from the undo history and prints the time.
//
// Usage: bench_undo [files] [commands]   (defaults: 50000 files, 3 commands)
// The history holds `commands` commands, each with one snapshot (one recorded
// field) per file, built in memory. All files are then "saved": their snapshots
// go in one pass over the history. For comparison, the file-by-file pruning is
// timed on a sample of files and its cost for all files is extrapolated.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <wx/init.h>

#include "core/Command.h"
#include "core/FileState.h"
#include "core/UndoHistory.h"

namespace
{
class SnapshotCommand : public Command
{
public:
    explicit SnapshotCommand(int files)
    {
        for (int fnum = 0; fnum < files; ++fnum)
        {
            FileState s(fnum, 1);
            s.addField(false, MP3FieldCode::Title, wxS("Title"), Id3v2Tag);
            m_state.add(s);
        }
    }
    int64_t memSize() const override
    {
        if (m_memSize == 0)
            m_memSize = m_state.memSize() + 16;
        return m_memSize;
    }
    bool execute() override { return true; }
    void undo() override {}
    void redo() override {}
    FcState* state() override { return &m_state; }

private:
    FcState m_state;
    mutable int64_t m_memSize = 0;
};

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void Fill(UndoHistory& h, int files, int commands)
{
    h.clear();
    for (int i = 0; i < commands; ++i)
        h.add(std::make_unique<SnapshotCommand>(files));
}
} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    const int files = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int commands = argc > 2 ? std::atoi(argv[2]) : 3;
    if (files <= 0 || commands <= 0)
    {
        std::fprintf(stderr, "usage: bench_undo [files] [commands]\n");
        return 2;
    }

    UndoHistory h;
    std::vector<int> saved(static_cast<size_t>(files));
    for (int i = 0; i < files; ++i)
        saved[static_cast<size_t>(i)] = i;

    auto t0 = std::chrono::steady_clock::now();
    Fill(h, files, commands);
    auto t1 = std::chrono::steady_clock::now();
    std::printf("history: %d commands x %d snapshots, %lld bytes, built in %.1f ms\n", commands, files,
                static_cast<long long>(h.usedMemSize()), Ms(t1 - t0));

    t0 = std::chrono::steady_clock::now();
    h.removeStates(saved);
    t1 = std::chrono::steady_clock::now();
    std::printf("removeStates(%d files): %.2f ms, %zu commands left\n", files, Ms(t1 - t0), h.count());
    if (h.count() != 0 || h.usedMemSize() != 0)
    {
        std::fprintf(stderr, "history not empty after dropping every snapshot\n");
        return 1;
    }

    // File by file, on a sample: every call walks every remaining snapshot.
    Fill(h, files, commands);
    const int sample = files < 200 ? files : 200;
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < sample; ++i)
        h.removeState(i, true);
    t1 = std::chrono::steady_clock::now();
    const double perFile = Ms(t1 - t0) / sample;
    std::printf("removeState per file: %.3f ms each (%d sampled), about %.0f ms for all %d files\n", perFile, sample,
                perFile * files, files);
    return 0;
}
