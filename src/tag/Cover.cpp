/*
 * Holds one picture of a tag behind a Data record held by a shared pointer: either embedded bytes
 * or a link to a file. The bytes sit in an immutable shared string, so even a clone, which gets
 * its own record, shares them. Load checks and reads a picture file through stat, a size cap, the
 * sniffed header and an installed PictureCodec. Save, SaveUnique and the makeLink methods write
 * the bytes out, converting when the file name asks for another format, and makeLink turns the
 * cover into a link.
 */
#include "tag/Cover.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <wx/filefn.h>
#include <wx/log.h>

#include "fio/FileIO.h"
#include "fio/PathText.h"
#include "tag/PictureCodec.h"

// m_info is sniffed from m_bytes each time setBytes runs, so the two stay paired; m_format prefers
// a format the decoder reported.
struct Cover::Data
{
    int m_type = 0;
    wxString m_description;
    wxString m_url;
    std::shared_ptr<const std::string> m_bytes;   // immutable once set: clones share it
    wxString m_mimeType;
    wxString m_timeStamp;
    // For a link it still holds the size of the linked file, while m_bytes stays null.
    int m_dataSize = 0;

    ImageInfo m_info;                               // header of m_bytes
    ImageFormat m_format = ImageFormat::Unknown;   // as decoded or from the header

    void setBytes(std::string bytes, ImageFormat knownFormat)
    {
        // Empty bytes clear the picture instead of being stored, so m_bytes is either null or
        // non-empty.
        if (bytes.empty())
        {
            clearBytes();
            return;
        }
        // Sniffed before the move, while bytes still holds the data.
        m_info = ImageInfo::Sniff(bytes);
        m_bytes = std::make_shared<const std::string>(std::move(bytes));
        m_format = knownFormat != ImageFormat::Unknown ? knownFormat : m_info.format;
    }

    void clearBytes()
    {
        m_bytes.reset();
        m_info = ImageInfo();
        m_format = ImageFormat::Unknown;
    }
};

namespace
{

// A shared empty string lets bytes() return a reference even when there are no bytes.
const std::string& NoBytes()
{
    static const std::string none;
    return none;
}

} // namespace

Cover::Cover() : m_data(std::make_shared<Data>()) {}

Cover Cover::fromBytes(std::string bytes, const wxString& mime)
{
    Cover c;
    const size_t n = bytes.size();
    c.m_data->setBytes(std::move(bytes), ImageFormat::Unknown);
    c.m_data->m_mimeType = mime;
    // Sizes above INT_MAX are clamped, e.g. a 3 GB string records INT_MAX.
    c.m_data->m_dataSize = n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
    return c;
}

bool Cover::isLink() const
{
    return m_data && m_data->m_mimeType == LinkMime;
}

// Getters assert that the record exists and, should it be missing, return the fallback.
#define COVER_GET(expr, fallback) \
    wxASSERT_MSG(m_data, wxS("empty cover")); \
    return m_data ? (expr) : (fallback)

int Cover::pictureType() const { COVER_GET(m_data->m_type, 0); }
wxString Cover::description() const { COVER_GET(m_data->m_description, wxString()); }
wxString Cover::url() const { COVER_GET(m_data->m_url, wxString()); }
wxString Cover::mimeType() const { COVER_GET(m_data->m_mimeType, wxString()); }
wxString Cover::timeStamp() const { COVER_GET(m_data->m_timeStamp, wxString()); }
int Cover::dataSize() const { COVER_GET(m_data->m_dataSize, 0); }

#undef COVER_GET

const std::string& Cover::bytes() const
{
    return m_data && m_data->m_bytes ? *m_data->m_bytes : NoBytes();
}

ImageInfo Cover::imageInfo() const
{
    return m_data ? m_data->m_info : ImageInfo();
}

ImageFormat Cover::imageFormat() const
{
    if (!m_data || !m_data->m_bytes)
        return ImageFormat::Unknown;
    // A format from decoding or sniffing wins; only when neither knew it does the MIME type
    // decide.
    return m_data->m_format != ImageFormat::Unknown ? m_data->m_format : ImageFormatFromMime(m_data->m_mimeType);
}

#define COVER_SET(stmt) \
    wxCHECK_RET(m_data, wxS("empty cover")); \
    stmt

void Cover::setPictureType(int type) { COVER_SET(m_data->m_type = type); }
void Cover::setDescription(const wxString& description) { COVER_SET(m_data->m_description = description); }
void Cover::setUrl(const wxString& url) { COVER_SET(m_data->m_url = url); }
void Cover::setMimeType(const wxString& mime) { COVER_SET(m_data->m_mimeType = mime); }
void Cover::setTimeStamp(const wxString& timeStamp) { COVER_SET(m_data->m_timeStamp = timeStamp); }
void Cover::setDataSize(int size) { COVER_SET(m_data->m_dataSize = size); }

#undef COVER_SET

void Cover::setBytes(std::string bytes, const wxString& mime)
{
    wxCHECK_RET(m_data, wxS("empty cover"));
    // Unlike fromBytes, this leaves m_dataSize as it was.
    m_data->setBytes(std::move(bytes), ImageFormat::Unknown);
    m_data->m_mimeType = mime;
}

Cover Cover::clone() const
{
    Cover c(nullptr);
    // Copying Data copies the shared pointer, so the clone shares the bytes but not the other
    // fields.
    if (m_data)
        c.m_data = std::make_shared<Data>(*m_data);
    return c;
}

void Cover::setProperties(const wxString& description, int pictureType)
{
    wxCHECK_RET(m_data, wxS("empty cover"));
    // A fresh record is swapped in, so other holders of the old record keep the old description
    // and type.
    Cover c = clone();
    c.m_data->m_description = description;
    c.m_data->m_type = pictureType;
    m_data = c.m_data;
}

bool Cover::Load(const wxString& fileName, const wxString& description, int pictureType, const wxString& folder,
                 bool asLink)
{
    // A cover whose record an earlier failure dropped gets a fresh one.
    if (!m_data)
        m_data = std::make_shared<Data>();
    m_data->m_description = description;
    m_data->m_type = pictureType;
    const wxString link = RelativePath(fileName, folder);

    // Each failure logs the message with the file name and drops the record, leaving the cover
    // empty; embed restores a backup afterwards.
    auto fail = [&](const wxString& format) {
        wxLogError(format, fileName);
        m_data.reset();
        return false;
    };

    // Only regular files: a link in a tag may name a FIFO or a device.
    struct stat st;
    const std::string path = fio::PathBytes(fileName);
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail(wxS("'%s' : Can not read the file."));
    // A file of exactly MaxFileSize bytes passes; one byte more fails.
    if (static_cast<uint64_t>(st.st_size) > MaxFileSize)
        return fail(wxS("'%s' : The size of the file is more then 2 MB. It can not be used as an art."));
    // Set here so a link gets the file's size; an embedded picture gets the count actually read
    // below.
    m_data->m_dataSize = static_cast<int>(st.st_size);

    if (asLink)
    {
        m_data->m_url = link;
        m_data->m_mimeType = LinkMime;
        return true;
    }

    std::string bytes;
    if (!fio::ReadRegularFile(fileName, MaxFileSize, bytes))
    {
        // It may have grown past the limit since it was measured.
        struct stat now;
        if (::stat(path.c_str(), &now) == 0 && S_ISREG(now.st_mode) && static_cast<uint64_t>(now.st_size) > MaxFileSize)
            return fail(wxS("'%s' : The size of the file is more then 2 MB. It can not be used as an art."));
        return fail(wxS("'%s' : Can not read the file."));
    }
    m_data->m_dataSize = static_cast<int>(bytes.size());

    const wxString tooLarge =
        wxS("'%s' : The dimensions of a picture is more then 1200x1200. It can not be used as an art.");
    const ImageInfo header = ImageInfo::Sniff(bytes);
    // A header that gives dimensions is checked before decoding, so an oversized picture never
    // reaches the codec.
    if (header.hasSize() && !header.fitsWithin(MaxSide))
        return fail(tooLarge);
    // The decoder has the last word where there is one; without, the header must tell.
    const PictureCodec* codec = PictureCodec::Installed();
    const ImageInfo picture = codec ? codec->decode(bytes, header.format) : header;
    if (PictureWaits::Stopped())
    {
        m_data.reset();   // the user stopped it: no verdict to tell
        return false;
    }
    // Without a codec the sniffed header stands in, so a format whose header gives no size is
    // refused.
    if (!picture.known() || !picture.hasSize())
        return fail(wxS("'%s' : Impossible to load file."));
    if (!picture.fitsWithin(MaxSide))
        return fail(tooLarge);
    // The decoded format is passed on, so it overrides the one the header sniff reports.
    m_data->setBytes(std::move(bytes), picture.format);
    m_data->m_mimeType = ImageFormatMime(picture.format);
    return true;
}

bool Cover::pictureBytesFor(const wxString& fileName, std::string& out) const
{
    out.clear();
    if (!m_data || !m_data->m_bytes)
        return false;
    const ImageFormat target = ImageFormatFromFileName(fileName);
    if (target == ImageFormat::Unknown)
        return false;
    const ImageFormat own = imageFormat();
    // Same format: the stored bytes are copied unchanged, with no codec involved.
    if (target == own)
    {
        out = *m_data->m_bytes;
        return true;
    }
    const ImageInfo& info = m_data->m_info;
    // The product is taken in 64 bits, so 50000 by 50000 (2,500,000,000) does not overflow int.
    if (info.hasSize() && int64_t(info.width) * info.height > MaxDecodePixels)
        return false;
    const PictureCodec* codec = PictureCodec::Installed();
    return codec && codec->convert(*m_data->m_bytes, own, target, out) && !out.empty();
}

bool Cover::writePicture(const wxString& fileName) const
{
    const ImageFormat target = ImageFormatFromFileName(fileName);
    // Bytes already in the target format are written straight from the record, without the copy
    // pictureBytesFor would make.
    if (m_data && m_data->m_bytes && target != ImageFormat::Unknown && target == imageFormat())
    {
        const std::string& kept = *m_data->m_bytes;
        return fio::WriteFileAtomic(fileName, kept.data(), kept.size());
    }
    std::string encoded;
    if (!pictureBytesFor(fileName, encoded))
        return false;
    return fio::WriteFileAtomic(fileName, encoded.data(), encoded.size());
}

wxString Cover::NumberedName(const wxString& fileName, int n)
{
    // Numbers below 2 give the name unchanged, so the first try is the plain name.
    if (n < 2)
        return fileName;
    const size_t slash = fileName.rfind(wxS('/'));
    const size_t nameStart = slash == wxString::npos ? 0 : slash + 1;
    size_t dot = fileName.rfind(wxS('.'));
    // A dot before the last slash, or one that starts the name, is no extension: "a/b.jpg" with 2
    // gives "a/b (2).jpg", and ".hidden" gives ".hidden (2)".
    if (dot == wxString::npos || dot <= nameStart)
        dot = fileName.length();
    return fileName.Left(dot) + wxString::Format(wxS(" (%d)"), n) + fileName.Mid(dot);
}

bool Cover::WriteUniqueFile(const wxString& fileName, const std::string& bytes, wxString* used)
{
    constexpr int kMaxTries = 10000;
    // Tries the plain name, then " (2)" up to " (10000)", and gives up after that.
    for (int n = 1; n <= kMaxTries; ++n)
    {
        const wxString candidate = NumberedName(fileName, n);
        const std::string path = fio::PathBytes(candidate);
        if (path.empty())
            return false;
        struct stat st;
        // lstat, so a symbolic link at the name counts as taken and is never followed.
        if (::lstat(path.c_str(), &st) == 0)
        {
            // A file that already holds these very bytes is used as it is.
            std::string existing;
            if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) == bytes.size() &&
                fio::ReadRegularFile(candidate, bytes.size(), existing) && existing == bytes)
            {
                if (used)
                    *used = candidate;
                return true;
            }
            continue;
        }
        // Any error other than a missing name, such as no access to the folder, ends the search.
        if (errno != ENOENT)
            return false;
        fio::ReplaceFile out(candidate);
        if (!out.open() || !out.file().writeAll(bytes.data(), bytes.size()))
            return false;
        if (out.commit(false))
        {
            if (used)
                *used = candidate;
            return true;
        }
        if (out.renamed())
        {
            // In place but not made durable: a failure leaves nothing behind.
            const int err = fio::LastError();
            ::unlink(path.c_str());
            // errno is restored after unlink, so the caller sees the commit's error rather than
            // unlink's.
            errno = err;
            return false;
        }
        // Another writer took the name meanwhile: the next one.
        if (fio::LastError() != EEXIST)
            return false;
    }
    return false;
}

bool Cover::SaveUnique(const wxString& fileName, wxString* used) const
{
    // A link holds no bytes, so saving one fails.
    if (!m_data || isLink())
        return false;
    std::string bytes;
    if (!pictureBytesFor(fileName, bytes))
        return false;
    return WriteUniqueFile(fileName, bytes, used);
}

bool Cover::Save(const wxString& fileName) const
{
    if (!m_data || isLink())
        return false;
    return writePicture(fileName);
}

bool Cover::embed(const wxString& mp3FileName)
{
    wxCHECK_MSG(m_data, false, wxS("empty cover"));
    // The backup keeps the old state, because Load changes the record on the way and drops it on
    // failure.
    const Cover backup = clone();
    const wxString description = m_data->m_description;
    const int type = m_data->m_type;
    if (Load(linkPath(mp3FileName), description, type, FolderOfPath(mp3FileName), false))
    {
        // The picture now lives in the bytes, so the old link is forgotten.
        m_data->m_url.clear();
        return true;
    }
    m_data = backup.m_data;
    return false;
}

bool Cover::makeLink(const wxString& fileName, const wxString& folder)
{
    wxCHECK_MSG(m_data, false, wxS("empty cover"));
    // The bytes are cleared only after the picture file is written, so a failed write leaves the
    // cover as it was.
    const wxString link = RelativePath(fileName, folder);
    if (!writePicture(fileName))
        return false;
    m_data->m_url = link;
    m_data->m_mimeType = LinkMime;
    m_data->clearBytes();
    return true;
}

bool Cover::makeLinkUnique(const wxString& fileName, const wxString& folder, wxString* used)
{
    wxCHECK_MSG(m_data, false, wxS("empty cover"));
    if (isLink())
        return false;
    wxString written;
    if (!SaveUnique(fileName, &written))
        return false;
    // The link names the file actually used, which may carry a number or be an existing file with
    // the same bytes.
    m_data->m_url = RelativePath(written, folder);
    m_data->m_mimeType = LinkMime;
    m_data->clearBytes();
    if (used)
        *used = written;
    return true;
}

// Taggers on Windows write links with "\" between the steps; such a link is read
// with "\" as a separator here too (a "\" inside a Linux file name is not kept).
wxString Cover::linkPath(const wxString& mp3FileName) const
{
    wxCHECK_MSG(m_data, wxString(), wxS("empty cover"));
    const wxString& url = m_data->m_url;
    // An absolute link is used as it stands, backslashes included.
    if (url.StartsWith(wxS("/")))
        return url;
    wxString steps = url;
    steps.Replace(wxS("\\"), wxS("/"));
    if (steps.StartsWith(wxS("/")))
        return NormalisePath(steps);
    const wxString folder = FolderOfPath(mp3FileName);
    // E.g. "art\cover.jpg" for "/music/s.mp3" becomes "/music/art/cover.jpg" before NormalisePath.
    return NormalisePath(folder.empty() ? steps : folder + wxS("/") + steps);
}

wxString Cover::fileExtension() const
{
    wxCHECK_MSG(m_data, wxString(), wxS("empty cover"));
    // For a link the extension is what follows the last dot of the last step: "art\cover.png"
    // gives "png", and "cover" gives nothing.
    if (m_data->m_bytes)
        return ImageFormatExtension(imageFormat());
    if (m_data->m_url.empty())
        return wxString();
    wxString last = m_data->m_url;
    last.Replace(wxS("\\"), wxS("/"));
    last = last.AfterLast(wxS('/'));
    return last.Contains(wxS(".")) ? last.AfterLast(wxS('.')) : wxString();
}

int64_t Cover::memSize() const
{
    if (!m_data)
        return 0;
    // E.g. a 10-character description, "image/png" (9 characters) and 5000 bytes give 172 + 40 +
    // 36 + 5000 = 5248.
    return 172 + 4 * static_cast<int64_t>(m_data->m_description.length()) +
           4 * static_cast<int64_t>(m_data->m_mimeType.length()) + m_data->m_dataSize;
}
