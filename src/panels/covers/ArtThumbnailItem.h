#pragma once

#include <boost/signals2/signal.hpp>
#include <memory>
#include <vector>
#include <wx/bitmap.h>

#include "panels/covers/ThumbnailCtrl.h"
#include "tag/Cover.h"

class PictureJob;

// One picture of the cover pane: the picture scaled into the control's image size,
// its type and description under it, "<size>   <w>x<h>   <format>" and, for a link,
// "URL: <link>" above it.
//
// A linked file is read only when it is a regular file of at most 2 MB, and decoded
// only when its header names a known format and a size within the decoding limit;
// anything else gets the thumbnail without image. The size shown for a link is the
// file's, kept here: the picture's record (shared with the tag and the undo history)
// is not changed by showing it. Pictures are decoded when first drawn, once per
// picture for every pane (ThumbnailCache), by the picture decoder, scaled to the
// thumbnail: the window never waits for them. Until the pixels come the item draws a
// frame of the picture's shown size; a picture the decoder could not decode shows
// "Cannot be shown:" with the reason instead, as does one whose bytes are no picture
// ("its data is not a picture", never decoded). The item keeps its picture wanted: when
// the last item of a picture goes, its decode is abandoned.
class ArtThumbnailItem : public ThumbnailItem
{
public:
    ArtThumbnailItem(const Cover& cover, const wxString& mp3Path);

    bool LoadThumbnail(ThumbnailCtrl& ctrl, bool force) override;
    bool DrawImage(wxDC& dc, ThumbnailCtrl& ctrl, const wxRect& imageRect, int drawFlags) override;

    // The scaled picture; invalid until the decoder sent it, or when it could not be
    // made. Asks the decoder for it on first use.
    wxBitmap bitmap(const wxSize& imageSize);
    // The size of that picture once it came; none before, or without one.
    wxSize bitmapSize(const wxSize& imageSize);
    // Why the picture cannot be shown ("its decoder crashed"); empty while it is coming,
    // once shown, and for a picture that is not decoded at all (a link to no picture).
    wxString failure() const;
    const Cover& cover() const { return m_cover; }

    // "999 bytes", "1.00 KB" (thousands), with "." as the decimal point.
    static wxString SizeText(long long bytes);
    // The MIME type in upper case without a leading "IMAGE/".
    static wxString FormatName(const wxString& mime);

private:
    Cover m_cover;
    wxString m_mp3Path;
    std::shared_ptr<PictureJob> m_job;
};

// The prepared thumbnails of the pictures shown, by picture identity: what the four
// panes share, so that each picture is read and decoded once. Only the pictures of the
// file shown are kept (keepOnly); cleared when the last pane goes. `arrived` tells the
// panes that a picture's pixels (or its failure) came.
namespace ThumbnailCache
{
void keepOnly(const std::vector<Cover>& covers);
void clear();
// Abandons the pictures still coming: each shows that it was stopped until it is
// shown again.
void stop();
boost::signals2::signal<void(const Cover&)>& arrived();
} // namespace ThumbnailCache
