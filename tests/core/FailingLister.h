#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/Mp3FolderWalk.h"

// Refuses to list the folders whose paths end with one of the names.
class FailingLister : public DirLister
{
public:
    std::set<std::string> refused;
    bool list(const std::string& path, uint64_t& dev, uint64_t& ino, std::vector<Entry>& entries) override
    {
        for (const std::string& r : refused)
            if (path.size() >= r.size() && path.compare(path.size() - r.size(), r.size(), r) == 0)
                return false;
        return DirLister::list(path, dev, ino, entries);
    }
};
