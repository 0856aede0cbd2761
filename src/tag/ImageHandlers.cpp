/*
 * Registers the toolkit's picture decoders and encoders with wxImage, each through Add, which
 * skips a handler whose name is already registered, so repeated calls add none twice.
 */
#include "tag/ImageHandlers.h"

#include <wx/image.h>
#include <wx/imagbmp.h>
#include <wx/imaggif.h>
#include <wx/imagiff.h>
#include <wx/imagjpeg.h>
#include <wx/imagpcx.h>
#include <wx/imagpng.h>
#include <wx/imagpnm.h>
#include <wx/imagtga.h>
#include <wx/imagtiff.h>
#include <wx/imagxpm.h>

namespace
{
// Creates and registers an H only when FindHandler finds no handler under name; wxImage owns the
// handler once added.
template <class H>
void Add(const wxString& name)
{
    if (!wxImage::FindHandler(name))
        wxImage::AddHandler(new H);
}
} // namespace

void RegisterImageHandlers()
{
    Add<wxBMPHandler>(wxS("Windows bitmap file"));
    Add<wxPNGHandler>(wxS("PNG file"));
    Add<wxJPEGHandler>(wxS("JPEG file"));
    Add<wxTIFFHandler>(wxS("TIFF file"));
    Add<wxGIFHandler>(wxS("GIF file"));
    Add<wxPNMHandler>(wxS("PNM file"));
    Add<wxPCXHandler>(wxS("PCX file"));
    Add<wxICOHandler>(wxS("Windows icon file"));
    Add<wxCURHandler>(wxS("Windows cursor file"));
    Add<wxANIHandler>(wxS("Windows animated cursor file"));
    Add<wxTGAHandler>(wxS("TGA file"));
    Add<wxXPMHandler>(wxS("XPM file"));
}
