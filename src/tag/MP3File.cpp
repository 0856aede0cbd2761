#include "tag/MP3File.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/debug.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include "tag/APEv2Tag.h"
#include "fio/FileIO.h"
#include "fio/PathText.h"
#include "fio/SaveJournal.h"
#include "fio/TagSum.h"
#include "tag/Id3v2TagParser.h"
#include "tag/Lyrics3.h"
#include "tag/MusicMatchTag.h"
#include "tag/Text8bit.h"

namespace
{
const MP3FieldCode AudioLength(18);
// The bytes a load reads at the start and at the end of a file first: a small
// ID3v2 tag with the first audio frames, and the ID3v1 tag with the probes in
// front of it.
const size_t HeadBytes = 4 * 1024;
const size_t TailBytes = 1024;
// A larger tag up to this size is read on at once, with the first audio frames;
// a larger one (a picture) is read into its own buffer, without a second copy.
const size_t MaxGrownHead = 32 * 1024;

// The bytes from the start that serve the ID3v2 tag and the search for the first
// audio frame, given the first `n`: when a tag of moderate size leaves too few
// audio bytes among them, the whole tag and the first audio block.
size_t WantedHead(const uint8_t* b, size_t n)
{
    if (n < 10 || b[0] != 'I' || b[1] != 'D' || b[2] != '3' || ((b[6] | b[7] | b[8] | b[9]) & 0x80))
        return 0;
    size_t end = 10 + Id3v2TagParseStrategy::syncsafeToInt(b + 6);
    if (b[3] == 4 && (b[5] & Id3v2TagParseStrategy::FlagFooter))
        end += 10;
    if (end + MP3Header::MinHeldBlock <= n || end > MaxGrownHead)
        return 0;
    return end + MP3Header::FirstBlock;
}

// Unsigned decimal reading of the Audio length text: blanks, an optional sign and
// digits. `leading` gets the number in front of any other text (or is false when
// there is none); the result is true only when the whole text is that number and
// it fits a non-negative 32-bit duration.
bool ParseAudioLength(const wxString& text, long long& value, bool& hasLeading, long long& leading)
{
    value = 0;
    leading = 0;
    hasLeading = false;
    size_t i = 0;
    const size_t n = text.length();
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' || text[i] == '\f' ||
                     text[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    long long v = 0;
    bool overflow = false;
    const size_t digitsStart = i;
    while (i < n && text[i] >= '0' && text[i] <= '9')
    {
        if (v > (1LL << 40))
            overflow = true;
        else
            v = v * 10 + (text[i] - '0');
        ++i;
    }
    if (i == digitsStart)
        return false;
    hasLeading = true;
    leading = overflow ? 1 : v;   // only its being zero matters
    if (i != n || overflow || v > INT32_MAX || (negative && v != 0))
        return false;
    value = v;
    return true;
}

// The bytes an ID3v2 header claims (header, body and footer); 0 for no header or
// one whose size cannot be read.
int64_t Id3v2Claim(const uint8_t* h)
{
    if (std::memcmp(h, "ID3", 3) != 0 || h[3] < 2 || h[3] > 4 || ((h[6] | h[7] | h[8] | h[9]) & 0x80))
        return 0;
    const bool footer = h[3] == 4 && (h[5] & Id3v2TagParseStrategy::FlagFooter);
    return 10 + int64_t(Id3v2TagParseStrategy::syncsafeToInt(h + 6)) + (footer ? 10 : 0);
}

int64_t Nanoseconds(const struct timespec& t)
{
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

const wxChar* const ChangedOnDisk = wxS("changed on disk since it was loaded; Rescan folder shows the new content");

bool FileExists(const wxString& path)
{
    const std::string p = fio::PathBytes(path);
    struct stat st;
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder text of the files loaded last in this thread, shared: the files
// loaded from one folder keep one copy of it.
std::shared_ptr<const wxString> SharedFolder(const wxString& folder)
{
    thread_local std::shared_ptr<const wxString> last;
    if (!last || *last != folder)
        last = std::make_shared<const wxString>(folder);
    return last;
}

// Pictures up to the tag size limit come from the heap, and the heap keeps what is
// freed: loading file after file with a large cover neither maps and unmaps nor
// trims and regrows the heap each time. Set once, before the first load.
void KeepPicturesOnTheHeap()
{
#ifdef M_MMAP_THRESHOLD
    static const bool done = [] {
        ::mallopt(M_MMAP_THRESHOLD, 16 << 20);
        ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)done;
#endif
}

wxString WithSeparator(const wxString& folder)
{
    if (folder.empty() || folder.Last() == wxS('/'))
        return folder;
    return folder + wxS("/");
}
} // namespace

MP3File::MP3File(TagMode mode) : m_common(m_id3v1, m_id3v2)
{
    m_currentTag = chooseTag(mode);
}

bool MP3File::IsValidFileName(const wxString& name)
{
    return !name.empty() && name != wxS(".") && name != wxS("..") && name.find(wxS('/')) == wxString::npos &&
           name.find(wxUniChar(0)) == wxString::npos;
}

bool MP3File::load(const wxString& path, const wxString& folder)
{
    return load(wxString(path), folder);
}

bool MP3File::load(wxString&& fullPath, const wxString& folder)
{
    wxCHECK_MSG(!m_loaded, false, wxS("MP3File object can be loaded only once."));
    m_fullPath.swap(fullPath);
    m_loaded = true;
    m_fileSize = 0;
    m_duration = 0;
    const wxString& path = m_fullPath;

    // The relative path is cut at the folder text the caller walked: cutting at
    // getcwd() would fail for a folder reached through a symbolic link.
    const bool absolute = path.StartsWith(wxS("/"));
    const size_t n = folder.length();
    const bool slashed = n > 0 && folder[n - 1] == '/';
    const size_t cut = slashed ? n : n + 1;
    if (n > 0 && path.length() > cut && path.compare(0, n, folder) == 0 && (slashed || path[n] == '/'))
    {
        m_folder = SharedFolder(folder);
        TakeText(m_filePath, path.substr(cut));
    }
    else if (absolute)
    {
        // Not inside a folder given: it is addressed from its own folder.
        m_folder = SharedFolder(FolderOfPath(path));
        TakeText(m_filePath, NameOfPath(path));
    }
    else if (n > 0)
    {
        m_folder = SharedFolder(folder);
        m_filePath = path;
    }
    else
    {
        // A relative path counts from the working folder, asked for it alone;
        // the file is then read and written by its absolute path.
        const wxString cwd = wxGetCwd();
        m_folder = SharedFolder(cwd);
        m_filePath = path;
        m_fullPath = (cwd.EndsWith(wxS("/")) ? cwd : cwd + wxS("/")) + path;
    }
    return doLoad();
}

const wxString& MP3File::folder() const
{
    return m_folder ? *m_folder : EmptyFieldText();
}

wxString MP3File::directoryText() const
{
    // The folder's last component and the file's own folder part, as "last/sub";
    // in the root folder the folder part alone. Put together in one text.
    const wxString& base = folder();
    size_t lastFrom = 0, lastTo = 0;
    size_t end = base.length();
    while (end > 1 && base[end - 1] == '/')
        --end;
    if (end > 0 && !(end == 1 && base[0] == '/'))
    {
        const size_t slash = base.rfind(wxS('/'), end - 1);
        lastFrom = slash == wxString::npos ? 0 : slash + 1;
        lastTo = end;
    }
    const size_t subSlash = m_filePath.rfind(wxS('/'));
    const size_t subLen = subSlash == wxString::npos || subSlash == 0 ? 0 : subSlash;
    wxString out;
    if (lastTo == lastFrom)
    {
        if (!base.empty())
            out.assign(m_filePath, 0, subLen);
        return out;
    }
    out.reserve(lastTo - lastFrom + (subLen > 0 ? subLen + 1 : 0));
    out.append(base, lastFrom, lastTo - lastFrom);
    if (subLen > 0)
    {
        out += wxS('/');
        out.append(m_filePath, 0, subLen);
    }
    return out;
}

bool MP3File::doLoad()
{
    KeepPicturesOnTheHeap();
    const auto nameFields = [this] {
        TakeText(m_fileFields[MP3FieldCode::Filename], NameOfPath(m_filePath));
        TakeText(m_fileFields[MP3FieldCode::Directory], directoryText());
    };
    // A file read before that cannot be read again keeps what it holds: its
    // pending changes (a new name too) and the file it was read from, which its
    // save checks.
    const bool again = m_read;
    if (!again)
        nameFields();
    fio::File file;
    int64_t length = 0;
    fio::File::RegularInfo info;
    m_failure = FileFailure();
    if (!file.openRegular(m_fullPath, &length, &info))
        return fail(FileFailure::Open);
    if (again)
        nameFields();
    // A save killed while it rewrote the file in place (a file with several names,
    // or another user's) left a committed journal entry naming its backup: the
    // file is put back first, whichever of its names is loaded.
    wxString backup;
    const fio::SaveJournal::Outcome journalled =
        fio::SaveJournal::PutBackAtLoad(info.device, info.inode, info.rewrittenInPlace, m_fullPath, &backup,
                                        info.isLink);
    if (journalled == fio::SaveJournal::Outcome::Busy)
    {
        const wxString refusal = fio::SaveLock::RefusalReason(fio::LastError());
        return fail(FileFailure::Open, refusal.empty() ? fio::SaveLock::BusyReason() : refusal);
    }
    if (journalled != fio::SaveJournal::Outcome::Nothing)
    {
        const int error = fio::LastError();
        file.close();
        // Told through the running load's collector (the folder load, a rescan).
        fio::SaveJournal::Tell(journalled, info.isLink ? fio::RewriteFile::ResolveLink(m_fullPath) : m_fullPath,
                               backup, error);
        if (!file.openRegular(m_fullPath, &length, &info))
            return fail(FileFailure::Open);
    }
    // What was read is the file as the descriptor's fstat saw it; a change made
    // after that is seen by the next save.
    m_onDisk = OnDisk{info.device, info.inode, length, info.modified, info.changed};
    // One read at each end serves the ID3v2 header and a small tag with the first
    // audio frames, and the ID3v1 tag, the Lyrics3 end and the probes at the end.
    // A failed read leaves each reader to read (and check) for itself; the error
    // is forgotten, as only the readers' own reads tell whether a value is sound.
    file.readAhead(HeadBytes, TailBytes, WantedHead);
    fio::ClearLastError();

    // A file read before (or changed since it was made) starts from empty tags; a
    // new object has them empty already.
    if (m_read || m_modified)
    {
        m_id3v1.clear();
        m_id3v2.clear();
    }
    m_read = true;
    m_modified = false;
    m_saveNotes.clear();
    m_id3v1.load(file);
    std::optional<uint64_t> headSum;
    m_id3v2.load(file, &headSum);
    rememberTags(file, length, headSum);
    readAudioProperties(file, length);
    file.close();
    return true;
}

void MP3File::readAudioProperties(fio::File& file, int64_t length)
{
    // A re-read shows what is on disk now, not the values of the last read.
    for (int code : {int(MP3FieldCode::Duration), int(MP3FieldCode::Bitrate), int(MP3FieldCode::Mode),
                     int(MP3FieldCode::Frequency)})
        m_fileFields[code].clear();
    m_duration = 0;
    m_durationExact = false;

    TakeText(m_fileFields[MP3FieldCode::FileSize], FormatInt(length));
    m_fileSize = static_cast<int32_t>(length);

    int64_t audioStart = m_id3v2.sizeOnDisk() > 0 ? m_id3v2.sizeOnDisk() : 0;
    if (audioStart > length)
        audioStart = length;
    if (!m_mpegHeader.read(file, audioStart))
        return;

    TakeText(m_fileFields[MP3FieldCode::Mode], m_mpegHeader.channelModeName());
    TakeText(m_fileFields[MP3FieldCode::Frequency], FormatInt(m_mpegHeader.sampleRate()));
    TakeText(m_fileFields[MP3FieldCode::Bitrate], FormatInt(m_mpegHeader.bitRate() > 0 ? m_mpegHeader.bitRate() : 0));

    const wxString audioLength = m_id3v2.getField(AudioLength);
    long long value = 0, leading = 0;
    bool hasLeading = false;
    if (ParseAudioLength(audioLength, value, hasLeading, leading))
    {
        m_duration = static_cast<int32_t>(value);
        m_durationExact = true;
    }
    else if (m_mpegHeader.duration() >= 0)
    {
        m_duration = m_mpegHeader.duration();
        m_durationExact = true;
    }
    else
    {
        const int64_t tagsAtEnd = m_id3v1.sizeOnDisk();
        int64_t audioBytes = length - tagsAtEnd - m_id3v2.sizeOnDisk();
        // The bytes read ahead at the end serve both probes. A read that failed
        // during the load (here or in a tag reader) gives no estimate rather than
        // a wrong one.
        int64_t size = 0;
        if (MusicMatchTag::load(file, size, tagsAtEnd))
            audioBytes -= size;
        if (APEv2Tag::load(file, size, tagsAtEnd))
            audioBytes -= size;
        if (fio::LastError() != 0)
            return;
        m_duration = m_mpegHeader.estimatedDuration(audioBytes);
        m_durationExact = false;
    }
    TakeText(m_fileFields[MP3FieldCode::Duration], FormatInt(m_duration));

    // The tag learns the duration; it reaches the disk with the next save that
    // writes the tag for a change.
    if (!hasLeading || leading == 0)
        m_id3v2.learnField(AudioLength, FormatInt(m_duration));
}

wxString FileFailure::StepName(Step step)
{
    switch (step)
    {
    case None:
        return wxString();
    case Open:
        return wxS("open");
    case ReadTag:
        return wxS("read tag");
    case WriteId3v2:
        return wxS("write ID3v2");
    case Lyrics3:
        return wxS("Lyrics3");
    case WriteId3v1:
        return wxS("ID3v1");
    case Permissions:
        return wxS("permissions");
    case Rename:
        return wxS("rename");
    case Sync:
        return wxS("sync");
    case Read:
        return wxS("read");
    case Write:
        return wxS("write");
    case Truncate:
        return wxS("truncate");
    case Changed:
        return wxString();
    }
    return wxString();
}

wxString FileFailure::text() const
{
    if (step == None)
        return wxString();
    const wxString why = !reason.empty() ? reason
                         : error != 0    ? fio::ErrorText(error)
                                         : wxString(wxS("failed"));
    const wxString name = StepName(step);
    return name.empty() ? why : name + wxS(": ") + why;
}

bool MP3File::fail(FileFailure::Step step, const wxString& reason)
{
    m_failure.step = step;
    m_failure.error = reason.empty() ? fio::LastError() : 0;
    m_failure.reason = reason;
    return false;
}

bool MP3File::save(FolderSync sync)
{
    if (!m_modified)
        return true;
    m_failure = FileFailure();
    fio::ClearLastError();
    // A new name that cannot be taken stops the save before anything is written.
    const wxString name = m_fileFields[MP3FieldCode::Filename];
    // The file keeps the wanted name in its Filename field, to be saved or undone.
    if (name != NameOfPath(m_filePath) && (!IsValidFileName(name) || !fio::CanRenameNoReplace(m_fullPath, pathFor(name))))
    {
        const int error = !IsValidFileName(name) ? EINVAL : errno == ENAMETOOLONG ? ENAMETOOLONG : EEXIST;
        m_failure = FileFailure{FileFailure::Rename, error, wxString()};
        return false;
    }

    // A file whose folder went away, or that something else took the place of.
    const std::string bytes = fio::PathBytes(m_fullPath);
    struct stat st;
    if (bytes.empty() || ::stat(bytes.c_str(), &st) != 0)
    {
        m_failure = FileFailure{FileFailure::Open, bytes.empty() || errno == 0 ? ENOENT : errno, wxString()};
        return false;
    }
    if (!S_ISREG(st.st_mode))
    {
        m_failure = FileFailure{FileFailure::Open, 0, wxS("not a regular file")};
        return false;
    }
    // Only a tag the user changed is written; a file whose tags were not changed
    // (a new name alone) is not opened for writing at all.
    SaveNotes notes(m_saveNotes);
    const bool writes = m_id3v2.isChanged() || m_id3v1.isChanged();
    if (writes && !writeTags())
        return false;
    m_modified = false;
    // The file as just written, or as it was found above, is the one remembered.
    if (!renameStep(writes || compare(st, nullptr) == Match::Same))
        return false;
    return sync == FolderSync::ByCaller || !m_folderSyncPending ||
           folderSynced(fio::SyncFolder(FolderOfPath(m_fullPath)) ? 0 : fio::LastError());
}

bool MP3File::folderSynced(int error)
{
    if (!m_folderSyncPending)
        return true;
    if (error != 0)
    {
        // Stays modified: the next save syncs the folder again.
        m_modified = true;
        m_failure = FileFailure{FileFailure::Sync, error, wxString()};
        return false;
    }
    m_folderSyncPending = false;
    return true;
}

bool MP3File::writeTags()
{
    // The file's lock is held until it is written: a save of it in another
    // window, through any of its names, waits; another program's lock refuses it.
    fio::File file;
    fio::SaveLock lock;
    if (!file.open(m_fullPath, fio::File::ReadWrite))
        return fail(FileFailure::Open);
    // The file checked is the one the descriptor writes, and the name still names
    // it once the lock is taken (a save of another window may have put a new file
    // in its place meanwhile): another program's change or a file put in its
    // place since it was read is not written over. A change of the change time
    // alone (a link, a mode, an attribute, or a change whose writer kept the
    // size and the modification time) is judged by the bytes of the tags to be
    // written. The file's status comes with the lock, and again after an
    // interrupted save was put back.
    struct stat st;
    if (!lock.take(file, &st))
        return fail(FileFailure::Open, fio::SaveLock::RefusalReason(fio::LastError()));
    struct stat named {};
    bool putBack = false;
    if (!fio::RewriteFile::RemoveLeftovers(m_fullPath, &putBack, &named))
        return fail(FileFailure::Open);
    if (putBack && !file.status(st))
        return fail(FileFailure::ReadTag);
    const bool writeId3v2 = m_id3v2.isChanged();
    const bool writeId3v1 = m_id3v1.isChanged();
    const Match match = compare(st, &file);
    if (st.st_nlink == 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino || match == Match::Different)
        return fail(FileFailure::Changed, ChangedOnDisk);
    fio::ClearLastError();
    if (match == Match::ChangeTimeOnly && !tagsAsRemembered(file, st.st_size, writeId3v2, writeId3v1))
        return fio::LastError() != 0 ? fail(FileFailure::ReadTag) : fail(FileFailure::Changed, ChangedOnDisk);
    const int64_t length = st.st_size;
    // A write that failed put the old bytes back: the file is the one read, with
    // a new time.
    const auto failWriting = [&](FileFailure::Step step, const wxString& reason = wxString()) {
        fail(step, reason);
        struct stat now;
        if (file.status(now) && now.st_nlink > 0)
            remember(now);
        return false;
    };

    // Everything is worked out before the first byte is written, so a tag that
    // cannot be written stops the whole save with the file untouched. A tag left
    // unchanged keeps its bytes: no plan, nothing of it replaced.
    Id3v2WritePlan head;
    if (writeId3v2 && !m_id3v2.plan(file, head))
        return fail(head.readFailed && head.refused.empty() ? FileFailure::ReadTag : FileFailure::WriteId3v2,
                    head.refused);
    // Where the ID3v2 tag ends, now and in the new file. A tag that is not written
    // keeps the extent it was read with.
    const int64_t headEnd = writeId3v2 ? int64_t(head.oldSize) : int64_t(m_id3v2.sizeOnDisk());
    const std::string newHead(head.tag.begin(), head.tag.end());
    const int64_t newHeadEnd = writeId3v2 ? int64_t(newHead.size()) : headEnd;
    // A Lyrics3 end whose size reaches back where no block begins (the load passed
    // over it) into the ID3v2 tag, before the start (where the old block to replace
    // begins is unknown), or, in the new file, into a tag put in front: a tag
    // written there could make it a block over the audio.
    int64_t lyricsAt = 0;
    fio::ClearLastError();
    if (Lyrics3::ClaimedBegin(file, lyricsAt))
    {
        if (lyricsAt >= 0 && lyricsAt < headEnd)
            return fail(FileFailure::ReadTag, wxS("the Lyrics3 block at the end overlaps the ID3v2 tag"));
        const int64_t newLyricsAt = lyricsAt + (newHeadEnd - headEnd);
        if (lyricsAt < 0 && (writeId3v1 || (newLyricsAt >= 0 && newLyricsAt < newHeadEnd)))
            return fail(FileFailure::ReadTag, wxS("the Lyrics3 block at the end claims more bytes than the file holds"));
    }
    if (fio::LastError() != 0)
        return fail(FileFailure::ReadTag);
    Id3v1WritePlan tail;
    tail.cut = length;
    if (writeId3v1 && !m_id3v1.plan(file, tail))
        return fail(FileFailure::Lyrics3, tail.reason);
    // Neither tag may reach into the other, whichever is written.
    const int64_t tailAt = writeId3v1 ? tail.cut : length - m_id3v1.sizeOnDisk();
    if (tailAt < headEnd)
        return fail(FileFailure::ReadTag, wxS("the tags at the end overlap the ID3v2 tag"));
    const int64_t newLength =
        int64_t(newHead.size()) + (tail.cut - int64_t(head.oldSize)) + int64_t(tail.newTail.size());
    // Where the tags at the end start in the new file.
    const int64_t newTailAt = tailAt + int64_t(newHead.size()) - int64_t(head.oldSize);
    // Nor into an APEv2 or MusicMatch tag in front of them, which no save writes.
    // A tag that the load passed over because it claims more bytes than the file
    // held must not come true in the new file either: it would cover a tag
    // written, and the next load would show the old tag or refuse the file.
    int64_t claimed = 0;
    fio::ClearLastError();
    if (APEv2Tag::footer(file, claimed, length - tailAt))
    {
        if (APEv2Tag::fits(claimed, tailAt) && tailAt - claimed < headEnd)
            return fail(FileFailure::ReadTag, wxS("the APEv2 tag at the end overlaps the ID3v2 tag"));
        if (APEv2Tag::fits(claimed, newTailAt) && newTailAt - claimed < newHeadEnd)
            return fail(FileFailure::ReadTag, wxS("the APEv2 tag at the end claims more bytes than the file holds"));
    }
    int64_t blockSize = 0;
    if (fio::LastError() == 0 && MusicMatchTag::load(file, blockSize, length - tailAt) &&
        tailAt - blockSize < headEnd)
        return fail(FileFailure::ReadTag, wxS("the MusicMatch tag at the end overlaps the ID3v2 tag"));
    if (fio::LastError() == 0 && tailAt < MusicMatchTag::Size && newTailAt >= MusicMatchTag::Size &&
        newTailAt - MusicMatchTag::Size < newHeadEnd && MusicMatchTag::footer(file, length - tailAt))
        return fail(FileFailure::ReadTag, wxS("the MusicMatch tag at the end claims more bytes than the file holds"));
    uint8_t header[10];
    if (fio::LastError() == 0 && !writeId3v2 && m_id3v2.sizeOnDisk() == 0 && newLength > length && length >= 10 &&
        file.readAt(0, header, sizeof header))
    {
        const int64_t claim = Id3v2Claim(header);
        if (claim > length && claim <= newLength)
            return fail(FileFailure::ReadTag, wxS("the ID3v2 tag claims more bytes than the file holds"));
    }
    if (fio::LastError() != 0)
        return fail(FileFailure::ReadTag);
    // A lock file of the user's that went while the lock was held is taken again
    // before the first byte is written, and the file must still be as judged
    // above: another window's save may have gone on meanwhile.
    struct stat now = st;
    if (!lock.keep(file, &now))
        return fail(FileFailure::Open, fio::SaveLock::RefusalReason(fio::LastError()));
    if (!(fio::CheckedFile::Of(now) == fio::CheckedFile::Of(st)))
        return fail(FileFailure::Changed, ChangedOnDisk);
    const bool moves = (head.write && !head.inPlace) || tail.newTail.size() != tail.oldTail.size();
    if (moves)
    {
        // The whole new file is built beside the old one and takes its place,
        // only while the name names the file checked.
        fio::RewriteFile rewrite(m_fullPath);
        rewrite.setChecked(st);
        if (!rewrite.open() || !rewrite.file().writeAll(newHead.data(), newHead.size()) ||
            !fio::CopyRange(file, head.oldSize, tail.cut, rewrite.file(), int64_t(newHead.size())))
            return fail(FileFailure::WriteId3v2);
        const int64_t tailAt = newLength - int64_t(tail.newTail.size());
        if (tail.lyrics3Size > 0 && !rewrite.file().writeAt(tailAt, tail.newTail.data(), size_t(tail.lyrics3Size)))
            return fail(FileFailure::Lyrics3);
        if (tail.id3v1Size > 0 &&
            !rewrite.file().writeAt(tailAt + tail.lyrics3Size, tail.newTail.data() + tail.lyrics3Size,
                                    size_t(tail.id3v1Size)))
            return fail(FileFailure::WriteId3v1);
        if (!rewrite.commit())
        {
            if (rewrite.nameTaken())
                return failWriting(FileFailure::Changed, ChangedOnDisk);
            const fio::RewriteFile::Stage stage = rewrite.stage();
            const fio::FileCall call = rewrite.failedCall();
            return failWriting(call == fio::FileCall::Read                 ? FileFailure::Read
                               : call == fio::FileCall::Write              ? FileFailure::Write
                               : call == fio::FileCall::Truncate           ? FileFailure::Truncate
                               : call == fio::FileCall::Sync               ? FileFailure::Sync
                               : stage == fio::RewriteFile::Replacing      ? FileFailure::Rename
                               : stage == fio::RewriteFile::Permissions    ? FileFailure::Permissions
                                                                           : FileFailure::Sync,
                               rewrite.failureReason());
        }
        // The file under the name now: this one when it was rewritten in place,
        // else the new one that took its name.
        struct stat now;
        bool known = file.status(now);
        if (known && now.st_nlink == 0)
            known = rewrite.file().status(now) && now.st_nlink > 0;
        if (known)
            remember(now);
        else
            m_onDisk = OnDisk();
    }
    else
    {
        std::vector<fio::Patch> patches;
        std::vector<FileFailure::Step> steps;
        if (head.write)
        {
            patches.push_back(fio::Patch{0, newHead});
            steps.push_back(FileFailure::WriteId3v2);
        }
        if (tail.newTail != tail.oldTail)
        {
            patches.push_back(fio::Patch{tail.cut, tail.newTail});
            steps.push_back(tail.lyrics3Size > 0 || tail.oldTail.size() > 128 ? FileFailure::Lyrics3
                                                                               : FileFailure::WriteId3v1);
        }
        size_t failedAt = 0;
        if (!patches.empty() && !fio::PatchFile(file, patches, newLength, &failedAt))
            return failWriting(failedAt < steps.size() ? steps[failedAt] : FileFailure::Sync);
        struct stat now;
        if (!patches.empty())
        {
            if (file.status(now))
                remember(now);
            else
                m_onDisk = OnDisk();
        }
    }
    file.close();   // all is on disk; the descriptor may even name the old file

    if (head.write)
    {
        m_tagSums.head = TagSum(head.tag.data(), head.tag.size());
        m_tagSums.headKnown = true;
    }
    if (writeId3v1)
    {
        m_tagSums.tail = TagSum(reinterpret_cast<const uint8_t*>(tail.newTail.data()), tail.newTail.size());
        m_tagSums.tailKnown = true;
    }
    if (writeId3v2)
        m_id3v2.stored(head);
    if (writeId3v1)
        m_id3v1.stored(tail);
    TakeText(m_fileFields[MP3FieldCode::FileSize], FormatInt(newLength));
    m_fileSize = static_cast<int32_t>(newLength);
    return true;
}

void MP3File::remember(const struct stat& st)
{
    m_onDisk = OnDisk{uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size), Nanoseconds(st.st_mtim),
                      Nanoseconds(st.st_ctim)};
}

MP3File::Match MP3File::compare(const struct stat& st, fio::File* file) const
{
    if (m_onDisk.size < 0 || m_onDisk.device != uint64_t(st.st_dev) || m_onDisk.size != int64_t(st.st_size) ||
        m_onDisk.modified != Nanoseconds(st.st_mtim))
        return Match::Different;
    // Only asked of the disk when the number differs: where it may change by
    // itself, the size and the times tell.
    if (m_onDisk.inode != uint64_t(st.st_ino) && !(file && file->inodeMayChange()))
        return Match::Different;
    // No program can set the change time.
    return m_onDisk.changed == Nanoseconds(st.st_ctim) ? Match::Same : Match::ChangeTimeOnly;
}

void MP3File::rememberTags(fio::File& file, int64_t length, const std::optional<uint64_t>& headSum)
{
    // From the bytes the load read anyway: the ID3v2 tag's from its reader, the
    // rest from the bytes read ahead, or read again (a Lyrics3 block larger than
    // those, which its reader has just read).
    const auto sum = [&](int64_t offset, int64_t n, uint64_t& out) {
        if (n == 0)
        {
            out = TagSum(nullptr, 0);
            return true;
        }
        if (n < 0 || offset < 0 || offset + n > length)
            return false;
        if (const uint8_t* bytes = file.held(offset, size_t(n)))
        {
            out = TagSum(bytes, size_t(n));
            return true;
        }
        thread_local fio::ReadBuffer read;
        read.resize(size_t(n));
        if (!file.readAt(offset, read.data(), size_t(n)))
        {
            fio::ClearLastError();
            return false;
        }
        out = TagSum(read.data(), size_t(n));
        if (read.capacity() > (1u << 20))
            fio::ReadBuffer().swap(read);
        return true;
    };
    m_tagSums.headKnown = headSum.has_value();
    if (headSum)
        m_tagSums.head = *headSum;
    else
        m_tagSums.headKnown = sum(0, m_id3v2.sizeOnDisk(), m_tagSums.head);
    m_tagSums.tailKnown = sum(length - m_id3v1.sizeOnDisk(), m_id3v1.sizeOnDisk(), m_tagSums.tail);
}

bool MP3File::tagsAsRemembered(fio::File& file, int64_t length, bool head, bool tail) const
{
    // The tags as they are now, against the sums of what was last read or written.
    fio::ReadBuffer bytes;
    const auto same = [&](bool known, uint64_t sum, int64_t offset, int64_t n) {
        if (!known || n < 0 || offset < 0 || offset + n > length)
            return false;
        bytes.resize(size_t(n));
        return (n == 0 || file.readAt(offset, bytes.data(), size_t(n))) && TagSum(bytes.data(), size_t(n)) == sum;
    };
    return (!head || same(m_tagSums.headKnown, m_tagSums.head, 0, m_id3v2.sizeOnDisk())) &&
           (!tail ||
            same(m_tagSums.tailKnown, m_tagSums.tail, length - m_id3v1.sizeOnDisk(), m_id3v1.sizeOnDisk()));
}

bool MP3File::renameStep(bool remembered)
{
    const wxString name = m_fileFields[MP3FieldCode::Filename];
    const wxString current = NameOfPath(m_filePath);
    if (name == current)
        return true;

    bool ok = false;
    if (IsValidFileName(name))
    {
        const wxString target = pathFor(name);
        wxString reason;
        ok = fio::RenameNoReplace(m_fullPath, target, &reason);
        if (!ok)
            fail(FileFailure::Rename, reason);
        // A rename gives the file a new change time: a file that was as
        // remembered is noted again.
        struct stat now;
        if (ok && remembered && ::stat(fio::PathBytes(target).c_str(), &now) == 0 &&
            compare(now, nullptr) != Match::Different)
            remember(now);
        if (ok)
        {
            // The rename is done; it is sure once its folder is synced.
            m_folderSyncPending = true;
            const wxString sub = FolderOfPath(m_filePath);
            m_filePath = sub.empty() ? name : WithSeparator(sub) + name;
            m_fullPath = target;
        }
    }
    if (!ok)
    {
        if (m_failure.step == FileFailure::None)
            fail(FileFailure::Rename, wxS("not a valid file name"));
        // Still to do: the wanted name stays until it is saved or undone.
        m_modified = true;
    }
    return ok;
}

wxString MP3File::pathFor(const wxString& name) const
{
    const wxString folder = FolderOfPath(m_fullPath);
    return folder.empty() ? name : WithSeparator(folder) + name;
}

MP3Tag* MP3File::chooseTag(TagMode mode)
{
    switch (mode)
    {
    case CommonTag:
        return &m_common;
    case Id3v1Tag:
        return &m_id3v1;
    case Id3v2Tag:
        return &m_id3v2;
    case CurrentTag:
        return m_currentTag;
    }
    wxFAIL_MSG(wxS("Unsupported TagMode."));
    return nullptr;
}

const MP3Tag* MP3File::chooseTag(TagMode mode) const
{
    return const_cast<MP3File*>(this)->chooseTag(mode);
}

void MP3File::setCurrentTag(TagMode mode)
{
    m_currentTag = chooseTag(mode);
}

const wxString& MP3File::getField(MP3FieldCode code) const
{
    if (code.isFileCode())
        return m_fileFields[code];
    return m_currentTag ? m_currentTag->getField(code) : EmptyFieldText();
}

const wxString& MP3File::getTagField(MP3FieldCode code, TagMode mode) const
{
    if (code.isFileCode())
        return m_fileFields[code];
    const MP3Tag* tag = chooseTag(mode);
    return tag ? tag->getField(code) : EmptyFieldText();
}

void MP3File::setField(MP3FieldCode code, const wxString& value)
{
    if (code.isFileCode())
        m_fileFields[code] = value;
    else if (!m_currentTag || !m_currentTag->setField(code, value))
        return;
    m_modified = true;
}

void MP3File::setTagField(MP3FieldCode code, const wxString& value, TagMode mode)
{
    if (code.isFileCode())
        m_fileFields[code] = value;
    else if (MP3Tag* tag = chooseTag(mode))
        tag->setField(code, value);
    m_modified = true;
}

bool MP3File::setFileField(MP3FieldCode code, const wxString& value)
{
    wxCHECK_MSG(code.isFileCode(), false, wxS("code.isFileCode()"));
    m_fileFields[code] = value;
    return true;
}

Cover MP3File::getCover(int idx, TagMode mode) const
{
    const MP3Tag* tag = chooseTag(mode);
    return tag ? tag->getCover(idx) : Cover();
}

Lyric MP3File::getLyric(int idx, TagMode mode) const
{
    const MP3Tag* tag = chooseTag(mode);
    return tag ? tag->getLyric(idx) : Lyric();
}

void MP3File::setUfid(const wxString& owner, const std::shared_ptr<Ufid>& ufid)
{
    m_id3v2.view().setUfid(owner, ufid);
    m_id3v2.markPresent();
    m_id3v2.markChanged();
}

std::shared_ptr<Mcdi> MP3File::mcdi() const
{
    return m_id3v2.view().mcdi();
}

void MP3File::copyTag(const MP3File& from, TagMode mode)
{
    switch (mode)
    {
    case Id3v1Tag:
        m_id3v1 = from.m_id3v1;
        break;
    case Id3v2Tag:
        m_id3v2 = from.m_id3v2;
        break;
    case CommonTag:
        m_id3v1 = from.m_id3v1;
        m_id3v2 = from.m_id3v2;
        break;
    default:
        wxFAIL_MSG(wxS("Unsupported TagMode."));
        return;
    }
    if (mode != Id3v2Tag)
        m_id3v1.markChanged();
    if (mode != Id3v1Tag)
        m_id3v2.markChanged();
    m_modified = true;
}

void MP3File::syncTag(TagSyncWay way, bool keepExisting)
{
    bool changed = false;
    switch (way)
    {
    case SyncId3v1ToId3v2:
        changed = m_common.syncId3v1ToId3v2(keepExisting);
        break;
    case SyncId3v2ToId3v1:
        changed = m_common.syncId3v2ToId3v1(keepExisting);
        break;
    case SyncBothWays:
        changed = m_common.syncBothWays();
        break;
    default:
        wxFAIL_MSG(wxS("0"));
        return;
    }
    if (changed)
        m_modified = true;
}

void MP3File::calcAccurateDuration()
{
    if (m_durationExact || !FileExists(m_fullPath))
        return;
    if (!m_mpegHeader.calcAccurateDuration(m_fullPath, m_id3v2.sizeOnDisk() > 0 ? m_id3v2.sizeOnDisk() : 0))
        return;
    const int ms = m_mpegHeader.duration();
    if (ms < 0)
        return;
    m_duration = ms;
    m_durationExact = true;
    m_id3v2.learnField(AudioLength, FormatInt(m_duration));
    TakeText(m_fileFields[MP3FieldCode::Duration], FormatInt(m_duration));
    TakeText(m_fileFields[MP3FieldCode::Bitrate], FormatInt(m_mpegHeader.bitRate() > 0 ? m_mpegHeader.bitRate() : 0));
}

int64_t MP3File::memSize() const
{
    if (m_memSize == 0)
        m_memSize = m_id3v2.memSize() + m_common.memSize() + m_id3v1.memSize() + ArrayStringMemSize(m_fileFields) + 178;
    return m_memSize;
}
