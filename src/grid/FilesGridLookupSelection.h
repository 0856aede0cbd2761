#pragma once

#include "core/CommandTagFreedb.h"

class FilesTableCtrl;

// The files grid's selection as the album lookup command changes it before it opens:
// whole rows are what the lookup takes. The toolkit keeps selected rows as blocks, so
// a row selected alone is a block of one row, and no row is "singly" selected.
class FilesGridLookupSelection final : public LookupGridSelection
{
public:
    explicit FilesGridLookupSelection(FilesTableCtrl& table) : m_table(table) {}

    std::unique_ptr<SelFnums> selectedFnums(int threshold = kDefaultThreshold, int step = kDefaultStep) override;
    std::unique_ptr<SelFnums> allFnums(int threshold = kDefaultThreshold, int step = kDefaultStep) override;
    int rowCount() const override;
    std::vector<int> singlySelectedRows() override { return {}; }
    std::vector<std::pair<int, int>> fullWidthBlocks() override;
    void clearSelection() override;
    void selectRow(int row) override;

private:
    FilesTableCtrl& m_table;
};
