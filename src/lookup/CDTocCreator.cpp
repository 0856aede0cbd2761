/*
 * Builds a CDToc for a list of file numbers through the file changer, either from the first
 * fitting music CD identifier or from the files' durations, and keeps the result in m_toc.
 */
#include "lookup/CDTocCreator.h"

#include "core/FilesChanger.h"
#include "tag/MP3File.h"

CDTocCreator::CDTocCreator() : CDTocCreator(FilesChanger::Instance()) {}

CDTocCreator::CDTocCreator(const FilesChanger& changer) : m_changer(changer) {}

bool CDTocCreator::fromMcdi(const std::vector<int>& fnums)
{
    for (int fnum : fnums)
    {
        const MP3File* file = m_changer.file(fnum);
        const std::shared_ptr<Mcdi> mcdi = file ? file->mcdi() : nullptr;
        // Three files need a record of four offsets: three track starts and the lead-out.
        if (mcdi && mcdi->offsets().size() == fnums.size() + 1)
        {
            m_toc = std::make_shared<CDToc>(mcdi);
            return true;
        }
    }
    return false;
}

bool CDTocCreator::fromDurations(const std::vector<int>& fnums)
{
    std::vector<int32_t> durations;
    durations.reserve(fnums.size());
    for (int fnum : fnums)
    {
        const MP3File* file = m_changer.file(fnum);
        // A file number the changer does not know counts as a zero-length track, so every number
        // still gets its entry.
        durations.push_back(file ? file->duration() : 0);
    }
    auto toc = std::make_shared<CDToc>();
    toc->fromDurations(durations);
    m_toc = toc;
    return true;
}
