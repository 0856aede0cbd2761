/*
 * Shared setup for the picture tests, built on `CoreTestEnv`. `fillSongs` writes tagged MP3s into
 * the temporary folder and shows them all in the fake grid. `v1` and `v2` reach a file's two tags,
 * and `run` executes a command and keeps it for undo only if it changed something.
 * `m_prompterScope` installs `m_prompter` for the fixture's lifetime. It is declared after it, so
 * it is built after it and torn down before it.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include <wx/image.h>
#include <wx/mstream.h>

#include "CoreTestEnv.h"
#include "FakeFilesGrid.h"
#include "Mp3Maker.h"
#include "TagItems.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "core/CommandCover.h"
#include "core/Prompter.h"
#include "ScriptedPrompter.h"
#include "core/UndoHistory.h"
#include "tag/MP3File.h"
#include "tag/MP3Tag.h"

// Encodes an 8×8 picture of one shade, so different shades give different bytes.
inline std::string Jpeg(unsigned char shade = 10) { return EncodedPicture(wxBITMAP_TYPE_JPEG, 8, 8, shade); }
inline std::string Png(unsigned char shade = 10) { return EncodedPicture(wxBITMAP_TYPE_PNG, 8, 8, shade); }

inline Cover Embedded(const std::string& bytes, const wxString& mime, const wxString& description = wxString())
{
    // The description defaults to empty, which is what most tests want.
    Cover c = Cover::fromBytes(bytes, mime);
    c.setDescription(description);
    return c;
}

// A collection of tagged files (both tags, no pictures), a grid over them, a
// scripted prompter and the undo history.
class CoverTestEnv : public CoreTestEnv
{
protected:
    CoverTestEnv() : m_grid(m_progress, m_fc), m_prompterScope(m_prompter) {}

    void fillSongs(const std::vector<wxString>& names)
    {
        std::vector<std::pair<wxString, std::string>> files;
        int n = 0;
        for (const wxString& name : names)
            files.push_back({name, mp3maker::TaggedFile(++n)});
        fill(files);
        // Rows then list every file in file-number order, so file n is row n.
        m_grid.showAllFiles();
    }

    MP3Tag& v2(int fnum) { return file(fnum)->id3v2(); }
    MP3Tag& v1(int fnum) { return file(fnum)->id3v1(); }
    // Descriptions of the pictures of the tag of `mode`.
    std::vector<wxString> descriptions(int fnum, TagMode mode)
    {
        std::vector<wxString> out;
        // Uses the tag the mode selects, so `CommonTag` reads whatever that view maps to.
        const MP3Tag* t = file(fnum)->chooseTag(mode);
        for (int i = 0; i < t->coversCount(); ++i)
            out.push_back(t->getCover(i).description());
        return out;
    }
    wxString path(const wxString& name) { return m_dir.file(name); }

    // Executes; an undoable command that changed something goes to the history.
    bool run(std::unique_ptr<Command> command)
    {
        // Ownership passes to the history only on a change; otherwise the command is destroyed
        // when `run` returns.
        const bool changed = command->execute();
        if (changed)
            UndoHistory::Instance().add(std::move(command));
        return changed;
    }

    FakeFilesGrid m_grid;
    ScriptedPrompter m_prompter;
    PrompterScope m_prompterScope;
};
