#pragma once

#include <memory>
#include <vector>

#include "lookup/CDToc.h"

class FilesChanger;

// Makes the table of contents of a list of loaded files (file numbers in track order):
// from the music CD identifier one of them carries, or from their durations.
class CDTocCreator
{
public:
    // Over the program's file changer.
    CDTocCreator();
    explicit CDTocCreator(const FilesChanger& changer);

    // The table of the first file whose CD identifier lists exactly one offset more than
    // there are files (their tracks and the lead-out). False, with the table as it was,
    // when no file has such a record.
    bool fromMcdi(const std::vector<int>& fnums);
    // The table of the files' durations taken as consecutive tracks; always true.
    bool fromDurations(const std::vector<int>& fnums);

    // Null until one of the constructions succeeded.
    const std::shared_ptr<CDToc>& toc() const { return m_toc; }

private:
    const FilesChanger& m_changer;
    std::shared_ptr<CDToc> m_toc;
};
