#pragma once

#include <boost/signals2.hpp>
#include <vector>
#include <wx/dialog.h>

#include "grid/FTColHeaderItem.h"
#include "tag/MP3FieldCode.h"

class wxCheckListBox;
class wxNotebook;

// "Customize columns": one page of column titles with check marks per column set
// (the ID3v1 set and the general set). "&Ok" announces every title with its mark
// through the set's signal; "&Cancel" puts back the marks of the last "&Ok". The
// dialog is kept hidden between uses, so its marks live on; the column records are
// read only while it is built.
class ColumnsDialog : public wxDialog
{
public:
    ColumnsDialog(wxWindow* parent, TagMode mode, const FTColHeaderStaticArray& v1Columns,
                  const FTColHeaderStaticArray& v2Columns);

    // (title, shown) for the ID3v1 set and for the general set.
    boost::signals2::signal<void(const wxString&, bool)> m_v1Shown;
    boost::signals2::signal<void(const wxString&, bool)> m_v2Shown;

    // A set showed or hid a column (tag mode 1: the ID3v1 set, else the general set):
    // the item of that title takes the mark, and the mark is remembered, so that a
    // later "&Cancel" does not bring back the old one.
    void onColumnShown(const wxString& title, bool shown, int tagMode);

    // Turns to the "ID3v1" page for Id3v1Tag, to "General, ID3v2" otherwise.
    void setTagMode(TagMode mode);

    wxNotebook* notebook() const { return m_notebook; }
    wxCheckListBox* list(TagMode mode) const { return mode == Id3v1Tag ? m_v1List : m_v2List; }

private:
    void fillList(wxCheckListBox* list, const FTColHeaderStaticArray& columns, std::vector<bool>& state);
    static void readState(wxCheckListBox* list, std::vector<bool>& state);
    void listToState(wxCheckListBox* list, std::vector<bool>& state, int tagMode);
    static void stateToList(const std::vector<bool>& state, wxCheckListBox* list);
    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);

    wxWindow* m_parent;
    wxNotebook* m_notebook = nullptr;
    wxCheckListBox* m_v1List = nullptr;
    wxCheckListBox* m_v2List = nullptr;
    TagMode m_tagMode;
    std::vector<bool> m_v1State;
    std::vector<bool> m_v2State;
};
