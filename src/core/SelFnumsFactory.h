#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Selection.h"

class ProgressUi;

// Where commands that choose their own files take them from: the files grid
// implements it with its selections, headless code and tests with vectors.
// The caller owns what it gets.
class SelFnumsFactory
{
public:
    static constexpr int kDefaultThreshold = 500;
    static constexpr int kDefaultStep = 100;

    // The files of the selected rows, with the progress dialog shown at once from
    // `threshold` files on and updated every `step` files; Stop ends the walk.
    virtual std::unique_ptr<SelFnums> selectedFnums(int threshold = kDefaultThreshold, int step = kDefaultStep) = 0;
    // The files of every row, in row order, with progress as above.
    virtual std::unique_ptr<SelFnums> allFnums(int threshold = kDefaultThreshold, int step = kDefaultStep) = 0;

protected:
    ~SelFnumsFactory() = default;
};

// Files from a vector, walked with the progress target as the grid's file walks
// are: shown at once from the threshold on (otherwise after two seconds), the
// count updated every step files, Stop read after each file while shown.
// Each distinct file is handed over once, in the order of its first occurrence.
class ProgressSelFnums final : public SelFnums
{
public:
    ProgressSelFnums(ProgressUi& ui, std::vector<int> fnums, int threshold, int step);

    void foreachFnum(FnumFunctor& functor) override;
    int size() const override;

private:
    ProgressUi& m_ui;
    std::vector<int> m_fnums;
    int m_threshold;
    int m_step;
};

// A selection and a row order given as vectors of file numbers.
class VectorSelFnumsFactory final : public SelFnumsFactory
{
public:
    explicit VectorSelFnumsFactory(ProgressUi& ui) : m_ui(ui) {}

    std::unique_ptr<SelFnums> selectedFnums(int threshold = kDefaultThreshold, int step = kDefaultStep) override;
    std::unique_ptr<SelFnums> allFnums(int threshold = kDefaultThreshold, int step = kDefaultStep) override;

    // The files of the selected rows, in selection order.
    std::vector<int> m_selected;
    // The file of each row, in row order.
    std::vector<int> m_rows;

private:
    ProgressUi& m_ui;
};
