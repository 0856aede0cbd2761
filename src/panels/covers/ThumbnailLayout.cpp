/*
 * Computes the pixel geometry of a grid of equal thumbnail boxes, filled left to right and then
 * top to bottom, without any window. boxSize derives each box from imageSize, margin, textHeight
 * and upperCaptions. columns, itemRect, totalHeight, itemAt and scrollIntoView all build on it, so
 * changing any public field moves every result at once. Hit testing and key navigation go from
 * coordinates to an item index. scrollIntoView and makeVisible go back from an index to a new
 * viewTop, and return -1 when no scroll is needed.
 */
#include "panels/covers/ThumbnailLayout.h"

#include <algorithm>
#include <wx/defs.h>

wxSize ThumbnailLayout::boxSize() const
{
    // With the defaults (80x80 image, margin 3, textHeight 13), upper captions give 80 + 24 + 78 =
    // 182 pixels and lower captions give 80 + 15 + 39 = 134. The width is 86 either way.
    const int height = upperCaptions ? imageSize.y + 8 * margin + 6 * textHeight
                                     : imageSize.y + 5 * margin + 3 * textHeight;
    return wxSize(imageSize.x + 2 * margin, height);
}

int ThumbnailLayout::columns(int clientWidth) const
{
    // Each column costs one spacing plus one box width, so a width of 300 with 86-wide boxes gives
    // 300 / 89 = 3. The max keeps a narrow or zero width from giving 0 columns, which itemRect and
    // itemAt would divide by.
    return std::max(1, clientWidth / (spacing + boxSize().x));
}

int ThumbnailLayout::rowsPerPage(int clientHeight) const
{
    // rowsPerPage times columns is the step keyTarget uses for Page Up and Page Down.
    return std::max(1, clientHeight / (spacing + boxSize().y));
}

wxRect ThumbnailLayout::itemRect(int n, int clientWidth) const
{
    const wxSize box = boxSize();
    const int cols = columns(clientWidth);
    // With 3 columns, item 7 lands in row 2, column 1, at x = 3 + 89 = 92.
    const int row = n / cols;
    const int col = n % cols;
    return wxRect(spacing + (spacing + box.x) * col, spacing + (spacing + box.y) * row, box.x, box.y);
}

wxRect ThumbnailLayout::imageRect(int n, int clientWidth) const
{
    const wxRect box = itemRect(n, clientWidth);
    // Centring uses integer halves of the free space, so in an 86x182 box the image sits 3 pixels
    // in from the left and 51 down from the top.
    wxRect image(box.x + (box.width - imageSize.x) / 2, box.y + (box.height - imageSize.y) / 2, imageSize.x,
                 imageSize.y);
    // Without upper captions the image is raised by half a text line, which is 6 pixels at the
    // default textHeight.
    if (!upperCaptions)
        image.y -= textHeight / 2;
    return image;
}

int ThumbnailLayout::totalHeight(int count, int clientWidth) const
{
    if (count <= 0)
        return 0;
    // Only the last row matters. Seven items in 3 columns give lastRow 2, and with 182-high boxes
    // the height is 3 + 185 * 3 = 558.
    const int lastRow = (count - 1) / columns(clientWidth);
    return spacing + (spacing + boxSize().y) * (lastRow + 1);
}

int ThumbnailLayout::itemAt(const wxPoint& client, int viewTop, const wxSize& clientSize, int count) const
{
    if (client.x < 0 || client.y < 0)
        return -1;
    const wxSize box = boxSize();
    // Dividing by the pitch maps a point in a spacing gap to a neighbouring item; the Contains
    // test at the end rejects it. Adding viewTop turns the client y into list coordinates.
    const int row = (viewTop + client.y) / (spacing + box.y);
    const int col = client.x / (spacing + box.x);
    const int cols = columns(clientSize.x);
    // A point right of the last whole column has no item.
    if (col >= cols)
        return -1;
    const int n = row * cols + col;
    if (n >= count)
        return -1;
    wxRect rect = itemRect(n, clientSize.x);
    // itemRect is in list coordinates, so it is shifted by viewTop before it is compared with the
    // client point.
    rect.y -= viewTop;
    return rect.Contains(client) ? n : -1;
}

bool ThumbnailLayout::IsNavigationKey(int keyCode)
{
    switch (keyCode)
    {
    case WXK_END:
    case WXK_HOME:
    case WXK_LEFT:
    case WXK_UP:
    case WXK_RIGHT:
    case WXK_DOWN:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
        return true;
    default:
        return false;
    }
}

int ThumbnailLayout::keyTarget(int keyCode, int from, int count, const wxSize& clientSize) const
{
    if (count <= 0 || from < 0 || from >= count)
        return -1;
    const int cols = columns(clientSize.x);
    const int page = rowsPerPage(clientSize.y) * cols;
    int to = -1;
    switch (keyCode)
    {
    case WXK_END: to = count - 1; break;
    case WXK_HOME: to = 0; break;
    // Arrows stop at the ends instead of wrapping. With 7 items in 3 columns, Down from item 5
    // would reach 8, so it returns -1.
    case WXK_LEFT: to = from > 0 ? from - 1 : -1; break;
    case WXK_UP: to = from - cols >= 0 ? from - cols : -1; break;
    case WXK_RIGHT: to = from + 1 < count ? from + 1 : -1; break;
    case WXK_DOWN: to = from + cols < count ? from + cols : -1; break;
    // Paging moves by whole visible rows and clamps at the ends, so near an edge it returns 0 or
    // count - 1 instead of -1.
    case WXK_PAGEUP: to = std::max(0, from - page); break;
    case WXK_PAGEDOWN: to = std::min(count - 1, from + page); break;
    default: break;
    }
    return to;
}

int ThumbnailLayout::alignBottom(const wxRect& box, int clientHeight) const
{
    // Gives the viewTop that puts the box bottom plus one spacing at the window bottom, never less
    // than 0.
    return std::max(0, box.y + spacing + box.height - clientHeight);
}

int ThumbnailLayout::scrollIntoView(int n, int keyCode, int viewTop, const wxSize& clientSize) const
{
    const wxRect box = itemRect(n, clientSize.x);
    const bool below = box.y + box.height > viewTop + clientSize.y;
    const bool above = box.y < viewTop;
    const bool forward = keyCode == WXK_END || keyCode == WXK_RIGHT || keyCode == WXK_DOWN || keyCode == WXK_PAGEDOWN;
    // A box taller than the window is both above and below the view. The order of the two tests
    // then decides the edge: the bottom for forward keys and the top for any other key.
    if (forward)
    {
        if (below)
            return alignBottom(box, clientSize.y);
        if (above)
            return box.y;
        return -1;
    }
    if (above)
        return box.y;
    if (below)
        return alignBottom(box, clientSize.y);
    return -1;
}

int ThumbnailLayout::makeVisible(int n, int viewTop, const wxSize& clientSize) const
{
    // Passing WXK_DOWN selects the forward order, so the bottom edge is aligned first.
    return scrollIntoView(n, WXK_DOWN, viewTop, clientSize);
}
