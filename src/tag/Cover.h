#pragma once

#include <memory>
#include <string>
#include <wx/string.h>

#include "MemorySize.h"
#include "tag/ImageInfo.h"

// One picture of a tag: embedded (the encoded bytes of the picture with their MIME
// type) or linked (the name of a picture file, MIME type "-->"). A Cover is a handle
// on shared data: copies share it and count as the same picture (isSame); setters
// change the shared record in place; clone and setProperties make a new record.
// A cover may hold no data at all (isOk false): the result of a refused picture.
//
// The bytes a picture was loaded or read from are kept as they are and written back
// unchanged. The engine reads only their header; decoding them (to show the picture)
// and encoding pixels into a cover are the picture library's (picture/PictureImage.h),
// which also converts a picture saved in another format (PictureCodec).
class Cover final : public MemorySize
{
public:
    static constexpr int MaxSide = 1200;                   // larger pictures are refused by Load
    static constexpr size_t MaxFileSize = 2097152;         // larger files are refused by Load
    static constexpr int64_t MaxDecodePixels = 36000000;   // nothing larger is decoded
    static constexpr const wxChar* LinkMime = wxS("-->");  // the MIME type of a link

    Cover();
    Cover(const Cover&) = default;
    Cover& operator=(const Cover&) = default;

    // An embedded picture from encoded bytes as a tag holds them. The MIME type is kept
    // as given; the format is found from the bytes (ImageInfo), from the MIME type when
    // the bytes do not tell. The data size is the number of bytes.
    static Cover fromBytes(std::string bytes, const wxString& mime);
    // The cover that holds no data.
    static Cover none() { return Cover(nullptr); }

    bool isOk() const { return m_data != nullptr; }
    bool isLink() const;
    // Same shared record: copies are the same cover, clones are not. Empty covers are
    // never the same as any cover.
    bool isSame(const Cover& other) const { return m_data && m_data == other.m_data; }

    int pictureType() const;
    wxString description() const;
    wxString url() const;
    wxString mimeType() const;
    wxString timeStamp() const;
    int dataSize() const;

    // The encoded picture; empty for a link or a cover without a picture.
    const std::string& bytes() const;
    bool hasPicture() const { return !bytes().empty(); }
    // Format and dimensions of the kept bytes from their header.
    ImageInfo imageInfo() const;
    // Kept bytes whose header is no picture's of any format the program reads (text
    // saved as a picture, another tagger's URL): kept and written back as they are,
    // listed, never decoded.
    bool holdsNoPicture() const { return hasPicture() && !imageInfo().known(); }
    // The format of the kept bytes: the one their decoder found when the picture was
    // loaded from a file, else their header's, else the MIME type's; Unknown without bytes.
    ImageFormat imageFormat() const;

    void setPictureType(int type);
    void setDescription(const wxString& description);
    void setUrl(const wxString& url);
    // Replaces the picture by encoded bytes (none removes it); the MIME type is set to
    // `mime` as given.
    void setBytes(std::string bytes, const wxString& mime);
    void setMimeType(const wxString& mime);
    void setTimeStamp(const wxString& timeStamp);
    void setDataSize(int size);

    // A new record with the same fields (the immutable picture bytes are shared).
    Cover clone() const;
    // Copy-on-write: this cover gets a changed clone; earlier copies keep the old record.
    void setProperties(const wxString& description, int pictureType);

    // Fills this cover from a picture file, a regular file of at most MaxFileSize: as a
    // link to it, or embedded with the file's bytes when the picture (decoded by the
    // installed PictureCodec; without one, as its header tells) is at most MaxSide a
    // side. A failure logs its reason and leaves the empty cover.
    bool Load(const wxString& fileName, const wxString& description, int pictureType, const wxString& folder,
              bool asLink);
    // Writes the picture to the file in the format its extension names: the kept bytes
    // when their format is that one, otherwise a new encoding by the installed
    // PictureCodec. The file is written new and renamed into place. False for a link,
    // without a picture, for an unknown extension, and when encoding or writing fails.
    bool Save(const wxString& fileName) const;
    // The forms that never replace a file: the picture goes to the first of "Name.ext",
    // "Name (2).ext", "Name (3).ext", ... that is free or already holds exactly the bytes
    // that would be written (then used as it is). `used` gets that path.
    bool SaveUnique(const wxString& fileName, wxString* used = nullptr) const;
    bool embed(const wxString& mp3FileName);
    bool makeLink(const wxString& fileName, const wxString& folder);
    bool makeLinkUnique(const wxString& fileName, const wxString& folder, wxString* used = nullptr);
    // Writes bytes by the rule above (a new file renamed into place without replacing).
    static bool WriteUniqueFile(const wxString& fileName, const std::string& bytes, wxString* used = nullptr);
    // "Name (n).ext" for a path "dir/Name.ext" (n >= 2); the path itself for n < 2.
    static wxString NumberedName(const wxString& fileName, int n);
    wxString linkPath(const wxString& mp3FileName) const;
    wxString fileExtension() const;

    int64_t memSize() const override;

private:
    struct Data;
    explicit Cover(std::nullptr_t) {}

    bool writePicture(const wxString& fileName) const;
    // The bytes a picture file of that name gets: the kept ones when the name's
    // format is theirs, else a new encoding. False when there is none.
    bool pictureBytesFor(const wxString& fileName, std::string& out) const;

    std::shared_ptr<Data> m_data;
};
