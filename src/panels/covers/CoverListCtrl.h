#pragma once

#include <boost/signals2/connection.hpp>
#include <wx/panel.h>

#include "core/CommandCover.h"
#include "shell/PaneCommands.h"
#include "tag/MP3FieldCode.h"

class MP3File;
class ThumbnailCtrl;
class wxAuiToolBar;

// The "Art" view of a tag pane: a tool bar over a thumbnail control with one
// ArtThumbnailItem per picture of the current file (in the tag the tag mode chooses).
// The tools run the cover commands on that file, most of them on the selected
// thumbnails, through the panes' one entry (PaneCommands.h: nothing runs while a long
// operation runs; the undo history keeps what changed something); the pane rebuilds
// on the signals their changes raise. The double click runs the edit tool's command.
// The commands reach the thumbnails through CoverThumbs.
// A pane not on screen only notes that it is behind and empties its list; it rebuilds
// when it is shown (catchUp, or the next idle time), so hidden panes read no pictures,
// and a pane that goes off screen lets go of the pictures it was waiting for. The
// thumbnails are repainted as their pictures come from the decoder; Esc in the
// thumbnails stops the pictures still coming.
class CoverListCtrl : public wxPanel, public CoverThumbs
{
public:
    CoverListCtrl(wxWindow* parent, const wxString& name);
    ~CoverListCtrl() override;

    ThumbnailCtrl* thumbnails() const { return m_thumbs; }
    wxAuiToolBar* toolBar() const { return m_toolBar; }
    MP3File* file() const { return m_file; }

    // CoverThumbs
    std::vector<int> selectedItems() const override;
    void select(int idx) override;
    int count() const override;
    int shownFnum() const override;

    // Whether a selected ID3v2 picture is a link (embed) or embedded (link).
    bool canEmbed() const;
    bool canLink() const;

    // Slots of CurrentFile and CurrentTagMode.
    void onFileChanged(MP3File* file);
    void rebuild();
    void onFieldChanged(MP3FieldCode code);
    void onTagModeChanged(TagMode mode);
    // Rebuilds a pane that fell behind while hidden.
    void catchUp();
    // Times the thumbnails were built from the file (tests, benchmarks).
    long rebuilds() const { return m_rebuilds; }

private:
    // The tools' commands.
    static const PaneCommand<CoverListCtrl> kCommands[];

    void onTool(wxCommandEvent& event);
    void onUpdateTool(wxUpdateUIEvent& event);
    bool hasSelection() const;
    bool canChange(bool embed) const;
    void onIdle(wxIdleEvent& event);
    void onPictureArrived(const Cover& cover);

    wxAuiToolBar* m_toolBar = nullptr;
    ThumbnailCtrl* m_thumbs = nullptr;
    wxString m_name;
    MP3File* m_file = nullptr;
    int m_fnum = -1;
    bool m_behind = false;
    long m_rebuilds = 0;
    boost::signals2::scoped_connection m_fileChanged, m_fileRefreshed, m_fieldChanged, m_modeChanged, m_arrived;
};
