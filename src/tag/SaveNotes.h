#pragma once

#include <string>
#include <vector>

// What a save left out of a file that it still wrote: frames the version 2.3 tag
// cannot hold, Lyrics3 fields that cannot be written. The engine notes them with
// the collector of the running save; the caller that asked for the save tells the
// user in its own words, per file.
struct SaveNote
{
    enum Kind
    {
        FramesLeftOut,      // frames an ID3v2.3 tag cannot hold (`ids`: frame ids)
        Lyrics3Not8Bit,     // Lyrics3 fields holding characters without an 8-bit form
        Lyrics3TooLong,     // Lyrics3 fields longer than a field may be
        Lyrics3BlockFull    // Lyrics3 fields that no longer fit into the block
    };
    Kind kind;
    std::vector<std::string> ids;   // in the order met, each once

    bool operator==(const SaveNote& o) const { return kind == o.kind && ids == o.ids; }
};

// Collects the notes of this thread into `notes` while it lives (a note of a kind
// already there adds its new ids to it). Without a collector a note is logged as a
// warning, as before there was one.
class SaveNotes
{
public:
    explicit SaveNotes(std::vector<SaveNote>& notes);
    ~SaveNotes();
    SaveNotes(const SaveNotes&) = delete;
    SaveNotes& operator=(const SaveNotes&) = delete;

    static void Note(SaveNote::Kind kind, const std::vector<std::string>& ids);

private:
    std::vector<SaveNote>& m_notes;
    SaveNotes* m_outer;
};
