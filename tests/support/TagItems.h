#pragma once

#include <wx/string.h>

#include "tag/Cover.h"
#include "tag/Lyric.h"

// A linked picture: a file name or URL and no bytes.
inline Cover Link(const wxString& url)
{
    Cover c;
    c.setMimeType(Cover::LinkMime);
    c.setUrl(url);
    return c;
}

// A lyric holding the text only.
inline Lyric MakeLyric(const wxString& text)
{
    Lyric l;
    l.setText(text);
    return l;
}
