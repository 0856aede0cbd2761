#include "panels/covers/ArtThumbnailItem.h"

#include <algorithm>
#include <string>
#include <vector>
#include <wx/dc.h>

#include "core/DisplayText.h"
#include "picture/PictureImage.h"
#include "tag/FileIO.h"
#include "tag/ImageInfo.h"
#include "tag/PictureType.h"

namespace
{
struct Entry
{
    Cover cover;             // the tag's picture (identity)
    bool read = false;       // size and header known
    wxString upper;          // "<size>   <w>x<h>   <format>"; empty when unreadable
    Cover source;            // the bytes to decode (a link's file); decoded once, then dropped
    wxSize scaledFor;        // the image size the bitmap was made for
    bool decoded = false;
    wxBitmap bitmap;
};

std::vector<Entry>& Entries()
{
    static std::vector<Entry> entries;
    return entries;
}

Entry& EntryOf(const Cover& cover)
{
    std::vector<Entry>& entries = Entries();
    for (Entry& e : entries)
        if (e.cover.isSame(cover))
            return e;
    entries.emplace_back();
    entries.back().cover = cover;
    return entries.back();
}

wxString UpperCaption(long long size, const ImageInfo& info, const wxString& format)
{
    return wxString::Format(wxS("%s   %dx%d   %s"), ArtThumbnailItem::SizeText(size), info.width, info.height,
                            format);
}

// Size and header of the picture; a link's file is read here (regular, at most 2 MB).
void Read(Entry& e, const wxString& mp3Path)
{
    e.read = true;
    if (!e.cover.isLink())
    {
        const ImageInfo info = e.cover.imageInfo();
        if (e.cover.hasPicture() && info.hasSize())
        {
            e.upper = UpperCaption(static_cast<long long>(e.cover.bytes().size()), info,
                                   ArtThumbnailItem::FormatName(e.cover.mimeType()));
            e.source = e.cover;
        }
        return;
    }
    std::string bytes;
    if (!fio::ReadRegularFile(e.cover.linkPath(mp3Path), Cover::MaxFileSize, bytes))
        return;
    const ImageInfo info = ImageInfo::Sniff(bytes);
    if (!info.known() || !info.hasSize())
        return;
    const long long size = static_cast<long long>(bytes.size());
    e.source = Cover::fromBytes(std::move(bytes), ImageFormatMime(info.format));
    e.upper = UpperCaption(size, info, ArtThumbnailItem::FormatName(ImageFormatMime(info.format)));
}

void Decode(Entry& e, const wxSize& box)
{
    e.decoded = true;
    e.scaledFor = box;
    if (!e.source.isOk())
        return;
    wxImage image = DecodePicture(e.source);
    // A link's bytes are needed no more; an embedded picture's stay with the tag.
    e.source = Cover::none();
    if (!image.IsOk())
        return;
    const double sx = double(box.x) / image.GetWidth();
    const double sy = double(box.y) / image.GetHeight();
    if (sx < 1 || sy < 1)
    {
        const double scale = std::min(sx, sy);
        image.Rescale(std::max(1, int(image.GetWidth() * scale)), std::max(1, int(image.GetHeight() * scale)),
                      wxIMAGE_QUALITY_NORMAL);
    }
    e.bitmap = wxBitmap(image);
}
} // namespace

void ThumbnailCache::keepOnly(const std::vector<Cover>& covers)
{
    std::vector<Entry>& entries = Entries();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&covers](const Entry& e) {
                                     return std::none_of(covers.begin(), covers.end(),
                                                         [&e](const Cover& c) { return e.cover.isSame(c); });
                                 }),
                  entries.end());
}

void ThumbnailCache::clear()
{
    Entries().clear();
}

ArtThumbnailItem::ArtThumbnailItem(const Cover& cover, const wxString& mp3Path)
    : ThumbnailItem(wxString()), m_cover(cover), m_mp3Path(mp3Path)
{
}

wxString ArtThumbnailItem::SizeText(long long bytes)
{
    if (bytes < 1000)
        return wxString::Format(wxS("%lld bytes"), bytes);
    return wxString::FromCDouble(bytes / 1000.0, 2) + wxS(" KB");
}

wxString ArtThumbnailItem::FormatName(const wxString& mime)
{
    wxString name = mime.Upper();
    name.StartsWith(wxS("IMAGE/"), &name);
    return name;
}

bool ArtThumbnailItem::LoadThumbnail(ThumbnailCtrl&, bool)
{
    if (!m_cover.isOk())
        return false;
    // A caption is one short line under the thumbnail, whatever the tag holds.
    constexpr size_t kCaptionLimit = 200;
    if (m_cover.isLink())
        m_upperCaption2 = OneLineText(wxS("URL: ") + m_cover.url(), kCaptionLimit);
    const int type = m_cover.pictureType();
    m_lowerCaption1 = type >= 0 && unsigned(type) < PictureType::Count ? PictureType::CodeTypeToString(type) : wxString();
    m_lowerCaption2 = OneLineText(m_cover.description(), kCaptionLimit);
    Entry& e = EntryOf(m_cover);
    if (!e.read)
        Read(e, m_mp3Path);
    m_upperCaption1 = e.upper;
    return !e.upper.empty();
}

wxBitmap ArtThumbnailItem::bitmap(const wxSize& imageSize)
{
    if (!m_cover.isOk())
        return wxBitmap();
    Entry& e = EntryOf(m_cover);
    if (!e.read)
        Read(e, m_mp3Path);
    if (!e.decoded || e.scaledFor != imageSize)
    {
        if (e.decoded && !e.source.isOk() && !m_cover.isLink())
            e.source = m_cover;   // another size: decode the embedded picture again
        Decode(e, imageSize);
    }
    return e.bitmap;
}

bool ArtThumbnailItem::DrawImage(wxDC& dc, ThumbnailCtrl& ctrl, const wxRect& area, int)
{
    const wxBitmap bmp = bitmap(ctrl.GetThumbnailImageSize());
    if (bmp.IsOk())
        dc.DrawBitmap(bmp, area.x + (area.width - bmp.GetWidth()) / 2, area.y + (area.height - bmp.GetHeight()) / 2,
                      false);
    return true;
}
