#pragma once

class FilesChanger;
class FilesCollection;

// The owner of the program's shared state. Construction builds it in the order the
// objects need each other: the view encoding (the default), the field and placeholder
// tables following the tag mode (which creates CurrentTagMode and reads its setting),
// the current file, the files collection and the file changer. Destruction takes it
// down: the undo history, the current file, the file changer, the files collection,
// the tag mode (which writes its setting), the view encoding and the temporary files
// (which deletes them); the tables return to the common view. The tag clipboard
// stays until the process ends.
//
// The settings store is not part of it: the application opens it first. The progress
// target may be installed before or after: the collection looks it up when it fills.
// One session at a time; after one ends the next starts afresh.
class CoreSession
{
public:
    CoreSession();
    ~CoreSession();
    CoreSession(const CoreSession&) = delete;
    CoreSession& operator=(const CoreSession&) = delete;

    static bool IsRunning() { return s_running; }

    FilesCollection& collection();
    FilesChanger& changer();

private:
    static inline bool s_running = false;
};
