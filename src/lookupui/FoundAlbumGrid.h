#pragma once

#include <vector>

#include "core/CommandFcState.h"
#include "core/FileState.h"
#include "lookupui/SimpleGrid.h"
#include "tag/Cover.h"

class FieldsMapper;
class ReadResponse;

// The found grid ("Found tracks:"): the tracks of the chosen match, one row per
// track, and the match's covers. Row i goes to the file of the present grid's row i.
// The web pages, the publisher and the unique identifier are kept in columns of
// width 0: not shown, but applied.
class FoundAlbumGrid : public SimpleGridEx
{
public:
    // The first of the hidden columns.
    static constexpr int kFirstHiddenCol = 7;

    explicit FoundAlbumGrid(wxWindow* parent, const wxString& name = wxS("grid"));

    // Shows the response's tracks and keeps its covers, in its order.
    void setResponse(const ReadResponse& response);
    // A cover that came after the response, kept after the others.
    void addCover(const Cover& cover) { m_covers.push_back(cover); }
    // Removes the rows and the covers.
    void clearRows() override;
    const std::vector<Cover>& covers() const { return m_covers; }

    // The new values of every file that gets a track: per row with a file, the field of
    // every column that the tag mode has (ID3v1: codes below 17) and the mapper does
    // not protect, empty cells included (they empty the field).
    FcState buildState(const FieldsMapper& mapper) const;
    // The fields buildState leaves out because the mapper protects them, per file
    // that gets a track (the duration, never applied, is not among them).
    CommandFcState::KeptFields keptFields(const FieldsMapper& mapper) const;
    // The files that get a track, in row order.
    std::vector<int> fnums(const FieldsMapper& mapper) const;

private:
    void hideExtraColumns();

    std::vector<Cover> m_covers;
};
