#pragma once

#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tag/MP3FieldCode.h"

// Commands do not look at the grid: they are handed a selection and a functor,
// and the selection calls the functor once for every file, row or cell it covers.

// Receives one cell: file number and field code.
class FieldFunctor
{
public:
    virtual void operator()(int fnum, MP3FieldCode code) = 0;

protected:
    ~FieldFunctor() = default;
};

// Receives one file number.
class FnumFunctor
{
public:
    virtual void operator()(int fnum) = 0;

protected:
    ~FnumFunctor() = default;
};

// Receives one grid row.
class RowFunctor
{
public:
    virtual void operator()(int row) = 0;

protected:
    ~RowFunctor() = default;
};

// Selected files. Every walk and count reads the source at that moment;
// size() is the number of files a walk hands over, empty() is size() == 0.
class SelFnums
{
public:
    virtual void foreachFnum(FnumFunctor& functor) = 0;
    virtual bool empty() const { return size() == 0; }
    virtual int size() const = 0;
    virtual ~SelFnums() = default;
};

// Selected grid rows.
class SelRows
{
public:
    virtual void foreachRow(RowFunctor& functor) = 0;
    virtual bool empty() const { return size() == 0; }
    virtual int size() const = 0;
    virtual ~SelRows() = default;
};

// Selected cells.
class SelFields
{
public:
    virtual void foreachField(FieldFunctor& functor) = 0;
    virtual ~SelFields() = default;
};

// The cursor cell; its walk visits the cell when it is editable.
class SelCursor : public SelFields
{
public:
    virtual int fnum() const = 0;           // -1 when there is no cursor row
    virtual MP3FieldCode code() const = 0;  // -1 when there is no cursor column
    virtual bool readOnly() const = 0;      // true when there is no cursor column
};

// Remembers what a walk has handed over so that each element is handed over
// once, even when the source lists it twice. Use one object per walk and per
// kind of element (files, rows or cells).
class VisitOnce
{
public:
    // True the first time the file number or row is seen.
    bool first(int item) { return m_seen.insert(static_cast<uint32_t>(item)).second; }
    // True the first time the cell is seen.
    bool first(int fnum, MP3FieldCode code)
    {
        return m_seen.insert((static_cast<uint64_t>(static_cast<uint32_t>(fnum)) << 32) |
                             static_cast<uint32_t>(static_cast<int>(code)))
            .second;
    }
    size_t count() const { return m_seen.size(); }
    void clear() { m_seen.clear(); }

private:
    std::unordered_set<uint64_t> m_seen;
};

// Functor filters that pass each element on once (built on VisitOnce).
class OnceFnumFunctor final : public FnumFunctor
{
public:
    explicit OnceFnumFunctor(FnumFunctor& target) : m_target(target) {}
    void operator()(int fnum) override
    {
        if (m_once.first(fnum))
            m_target(fnum);
    }

private:
    FnumFunctor& m_target;
    VisitOnce m_once;
};

class OnceRowFunctor final : public RowFunctor
{
public:
    explicit OnceRowFunctor(RowFunctor& target) : m_target(target) {}
    void operator()(int row) override
    {
        if (m_once.first(row))
            m_target(row);
    }

private:
    RowFunctor& m_target;
    VisitOnce m_once;
};

class OnceFieldFunctor final : public FieldFunctor
{
public:
    explicit OnceFieldFunctor(FieldFunctor& target) : m_target(target) {}
    void operator()(int fnum, MP3FieldCode code) override
    {
        if (m_once.first(fnum, code))
            m_target(fnum, code);
    }

private:
    FieldFunctor& m_target;
    VisitOnce m_once;
};

// Functors from callables: FnumFn f([&](int fnum) { ... }); sel.foreachFnum(f);
template <typename F>
class FnumFn final : public FnumFunctor
{
public:
    explicit FnumFn(F f) : m_f(std::move(f)) {}
    void operator()(int fnum) override { m_f(fnum); }

private:
    F m_f;
};

template <typename F>
class RowFn final : public RowFunctor
{
public:
    explicit RowFn(F f) : m_f(std::move(f)) {}
    void operator()(int row) override { m_f(row); }

private:
    F m_f;
};

template <typename F>
class FieldFn final : public FieldFunctor
{
public:
    explicit FieldFn(F f) : m_f(std::move(f)) {}
    void operator()(int fnum, MP3FieldCode code) override { m_f(fnum, code); }

private:
    F m_f;
};

// One cell of a vector-backed cell selection.
struct SelCell
{
    int fnum;
    MP3FieldCode code;
};

// Selections over vectors, for headless use and tests. A walk hands over each
// distinct element once, in the order of its first occurrence; size() counts
// the distinct elements.
class VectorSelFnums : public SelFnums
{
public:
    VectorSelFnums() = default;
    explicit VectorSelFnums(std::vector<int> fnums) : m_fnums(std::move(fnums)) {}

    std::vector<int>& fnums() { return m_fnums; }
    const std::vector<int>& fnums() const { return m_fnums; }

    void foreachFnum(FnumFunctor& functor) override;
    int size() const override;

private:
    std::vector<int> m_fnums;
};

class VectorSelRows : public SelRows
{
public:
    VectorSelRows() = default;
    explicit VectorSelRows(std::vector<int> rows) : m_rows(std::move(rows)) {}

    std::vector<int>& rows() { return m_rows; }
    const std::vector<int>& rows() const { return m_rows; }

    void foreachRow(RowFunctor& functor) override;
    int size() const override;

private:
    std::vector<int> m_rows;
};

class VectorSelFields : public SelFields
{
public:
    VectorSelFields() = default;
    explicit VectorSelFields(std::vector<SelCell> cells) : m_cells(std::move(cells)) {}

    std::vector<SelCell>& cells() { return m_cells; }
    const std::vector<SelCell>& cells() const { return m_cells; }

    void foreachField(FieldFunctor& functor) override;

private:
    std::vector<SelCell> m_cells;
};

// A cursor cell given by value. The walk visits it when it is editable and
// names a real file and field.
class FixedSelCursor : public SelCursor
{
public:
    FixedSelCursor(int fnum, MP3FieldCode code, bool readOnly) : m_fnum(fnum), m_code(code), m_readOnly(readOnly) {}

    void foreachField(FieldFunctor& functor) override;
    int fnum() const override { return m_fnum; }
    MP3FieldCode code() const override { return m_code; }
    bool readOnly() const override { return m_readOnly; }

private:
    int m_fnum;
    MP3FieldCode m_code;
    bool m_readOnly;
};
