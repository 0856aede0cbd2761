#pragma once

#include "panels/fields/PropertyGridMor.h"
#include "tag/MP3FieldCode.h"

class FilesChanger;

// The field grid of a tag properties pane: the values of one file in one tag
// mode, formatted for display. 8-bit text is shown read in the view encoding
// ("isUnicode" false on its row). The genre and rating rows use the program's
// shared editors. Every row holds what it shows of a long value (OneLineText).
class TagPropertyGrid : public PropertyGridMor
{
public:
    TagPropertyGrid(wxWindow* parent, TagMode mode);
    // An editor still open then commits into no file: the files may be gone.
    ~TagPropertyGrid() override;

    TagMode mode() const { return m_mode; }

    void clearValues() override;
    void addFieldProperty(const FieldTableRow& row) override;
    void addGenreProperty(const FieldTableRow& row) override;

    // The fields of file `fnum` of the changer; every row emptied for -1.
    void showFile(const FilesChanger& changer, int fnum);
    // The row of one field; a code without a row changes nothing.
    void showField(const FilesChanger& changer, int fnum, MP3FieldCode code);

    // The whole display text of a field of the file shown; empty while none is.
    wxString wholeText(MP3FieldCode code) const;
    // A paste into a row's editor leaves a text its field takes from a paste.
    PasteCheck editorPasteCheck(const wxPGProperty* row) const override;

private:
    class OneLineState;
    template <class Row>
    class OneLineProperty;

    void showRow(const FilesChanger& changer, int fnum, wxPGProperty* row);
    void finishUpdate();

    TagMode m_mode;
    // The file shown (null, -1: none); rows of long values hold their first line only.
    const FilesChanger* m_changer = nullptr;
    int m_fnum = -1;
};
