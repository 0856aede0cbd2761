#pragma once

// Helpers of the tests of interrupted saves: a private state folder for the journal,
// and the kinds of the notes a load made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "fio/SaveNotes.h"

// Keeps the user's state folder, where the journal of in-place saves lives, in a
// private folder while the tests run (a global test environment).
class PrivateStateFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_dir = std::make_unique<TempDir>();
        ::setenv("XDG_STATE_HOME", fio::PathBytes(m_dir->path()).c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("XDG_STATE_HOME");
        m_dir.reset();
    }

private:
    std::unique_ptr<TempDir> m_dir;
};

inline std::vector<SaveNote::Kind> NoteKinds(const std::vector<FileNote>& notes)
{
    std::vector<SaveNote::Kind> out;
    for (const FileNote& n : notes)
        out.push_back(n.note.kind);
    return out;
}
