#include "panels/covers/ArtThumbnailItem.h"

#include <algorithm>
#include <string>
#include <vector>
#include <wx/dc.h>
#include <wx/settings.h>

#include "core/DisplayText.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureImage.h"
#include "shell/PictureFailure.h"
#include "fio/FileIO.h"
#include "tag/ImageInfo.h"
#include "tag/PictureType.h"

namespace
{
const wxString kStopped = wxS("stopped");
const wxString kNoPicture = wxS("its data is not a picture");

struct Entry
{
    Cover cover;             // the tag's picture (identity)
    bool read = false;       // size and header known
    wxString upper;          // "<size>   <w>x<h>   <format>"; empty when unreadable
    ImageInfo info;          // the header's
    Cover source;            // the bytes to decode (a link's file); dropped once decoded
    wxSize scaledFor;        // the image size asked for
    bool asked = false;      // the decoder was asked for that size
    bool decoded = false;    // its answer came (pixels or failure)
    std::weak_ptr<PictureJob> job;
    wxBitmap bitmap;
    wxString failure;
    wxString refused;        // why it is never decoded, known from its bytes
};

std::vector<Entry>& Entries()
{
    static std::vector<Entry> entries;
    return entries;
}

Entry* FindEntry(const Cover& cover)
{
    for (Entry& e : Entries())
        if (e.cover.isSame(cover))
            return &e;
    return nullptr;
}

Entry& EntryOf(const Cover& cover)
{
    if (Entry* e = FindEntry(cover))
        return *e;
    std::vector<Entry>& entries = Entries();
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
    if (e.cover.holdsNoPicture())
    {
        e.upper = ArtThumbnailItem::SizeText(static_cast<long long>(e.cover.bytes().size())) + wxS("   ") +
                  ArtThumbnailItem::FormatName(e.cover.mimeType());
        e.refused = kNoPicture;
        return;
    }
    if (!e.cover.isLink())
    {
        const ImageInfo info = e.cover.imageInfo();
        if (e.cover.hasPicture() && info.hasSize())
        {
            e.upper = UpperCaption(static_cast<long long>(e.cover.bytes().size()), info,
                                   ArtThumbnailItem::FormatName(e.cover.mimeType()));
            e.info = info;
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
    e.info = info;
}

// The decoder's answer for the picture at that size, if it is still shown.
void Arrived(const Cover& cover, const wxSize& box, const PictureResult& result)
{
    Entry* e = FindEntry(cover);
    if (!e || e->scaledFor != box || e->decoded)
        return;
    e->decoded = true;
    if (result.image.IsOk())
        e->bitmap = wxBitmap(result.image);
    else
        e->failure = result.failure;
    // A link's bytes are needed no more; an embedded picture's stay with the tag.
    if (e->cover.isLink())
        e->source = Cover::none();
    ThumbnailCache::arrived()(cover);
}

// Asks the decoder for the picture scaled into `box`; the job that keeps it wanted.
std::shared_ptr<PictureJob> Ask(Entry& e, const wxSize& box)
{
    e.asked = true;
    e.decoded = false;
    e.scaledFor = box;
    e.bitmap = wxBitmap();
    e.failure = e.refused;
    if (!e.refused.empty())
    {
        e.decoded = true;
        return nullptr;
    }
    if (!e.source.isOk() && !e.cover.isLink() && e.cover.hasPicture())
        e.source = e.cover;   // another size: decode the embedded picture again
    if (!e.source.isOk())
    {
        e.decoded = true;
        return nullptr;
    }
    const Cover cover = e.cover;
    std::shared_ptr<PictureJob> job =
        ShowPicture(e.source, box, [cover, box](const PictureResult& result) { Arrived(cover, box, result); });
    if (!job)
        e.decoded = true;
    e.job = job;
    return job;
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
    // A picture stopped is asked for again when shown again.
    for (Entry& e : entries)
        if (e.failure == kStopped)
            e.asked = false;
}

void ThumbnailCache::clear()
{
    Entries().clear();
}

void ThumbnailCache::stop()
{
    for (Entry& e : Entries())
        if (e.asked && !e.decoded)
        {
            if (std::shared_ptr<PictureJob> job = e.job.lock())
                job->cancel();
            e.decoded = true;
            e.failure = kStopped;
            arrived()(e.cover);
        }
}

boost::signals2::signal<void(const Cover&)>& ThumbnailCache::arrived()
{
    static boost::signals2::signal<void(const Cover&)> signal;
    return signal;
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

bool ArtThumbnailItem::LoadThumbnail(ThumbnailCtrl& ctrl, bool)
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
    // A picture that will show is asked for now: it decodes while the window lays out
    // and paints the rest.
    for (int n = 0; n < ctrl.GetItemCount(); ++n)
        if (ctrl.GetItem(n) == this && ctrl.IsItemInView(n))
            bitmap(ctrl.GetThumbnailImageSize());
    return !e.upper.empty();
}

wxBitmap ArtThumbnailItem::bitmap(const wxSize& imageSize)
{
    if (!m_cover.isOk())
        return wxBitmap();
    Entry& e = EntryOf(m_cover);
    if (!e.read)
        Read(e, m_mp3Path);
    // Asked again when every item that wanted it let go of it before it came.
    if (!e.asked || e.scaledFor != imageSize || (!e.decoded && e.job.expired()))
        m_job = Ask(e, imageSize);
    else if (!e.decoded && !m_job)
        m_job = e.job.lock();
    if (e.decoded)
        m_job.reset();
    return e.bitmap;
}

wxSize ArtThumbnailItem::bitmapSize(const wxSize& imageSize)
{
    const wxBitmap shown = bitmap(imageSize);
    return shown.IsOk() ? shown.GetSize() : wxSize();
}

wxString ArtThumbnailItem::failure() const
{
    const Entry* e = m_cover.isOk() ? FindEntry(m_cover) : nullptr;
    return e && e->decoded ? e->failure : wxString();
}

bool ArtThumbnailItem::DrawImage(wxDC& dc, ThumbnailCtrl& ctrl, const wxRect& area, int)
{
    const wxBitmap bmp = bitmap(ctrl.GetThumbnailImageSize());
    if (bmp.IsOk())
    {
        dc.DrawBitmap(bmp, area.x + (area.width - bmp.GetWidth()) / 2, area.y + (area.height - bmp.GetHeight()) / 2,
                      false);
        return true;
    }
    const Entry* e = FindEntry(m_cover);
    if (!e)
        return true;
    const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    if (!e->decoded)
    {
        // Coming: a frame of the size the picture will have.
        if (!e->info.hasSize())
            return true;
        const double scale = std::min({1.0, double(area.width) / e->info.width, double(area.height) / e->info.height});
        const wxSize shown(std::max(1, int(e->info.width * scale)), std::max(1, int(e->info.height * scale)));
        dc.SetPen(wxPen(grey, 1, wxPENSTYLE_SHORT_DASH));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxRect(area.x + (area.width - shown.x) / 2, area.y + (area.height - shown.y) / 2, shown.x,
                                shown.y));
        return true;
    }
    if (e->failure.empty())
        return true;
    DrawPictureFailure(dc, area, e->failure, grey);
    return true;
}
