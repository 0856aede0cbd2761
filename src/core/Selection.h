#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tag/MP3FieldCode.h"

// Commands do not look at the grid: they are handed a selection and a functor,
// and the selection calls the functor once for every file, row or cell it covers.

// What a walk hands over, one kind per functor: a file number, a grid row or a
// cell (file number and field code). Kind only keeps the three functors apart.
template <class Kind, class... Element>
class ElementFunctor
{
public:
    virtual void operator()(Element... element) = 0;

protected:
    ~ElementFunctor() = default;
};

struct FnumKind;
struct RowKind;
struct FieldKind;
// Receives one file number.
using FnumFunctor = ElementFunctor<FnumKind, int>;
// Receives one grid row.
using RowFunctor = ElementFunctor<RowKind, int>;
// Receives one cell: file number and field code.
using FieldFunctor = ElementFunctor<FieldKind, int, MP3FieldCode>;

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
//
// File numbers, rows and cells (a file number with a field code) are marked in a
// bitmap by number and field, made of pages that are allocated as the walk reaches
// them; an element outside its reach (a negative number, a code past the fields, a
// row past 268 million or a cell's file past 4 million) is kept in a set.
class VisitOnce
{
public:
    VisitOnce();
    ~VisitOnce();
    VisitOnce(const VisitOnce&) = delete;
    VisitOnce& operator=(const VisitOnce&) = delete;

    // True the first time the file number or row is seen.
    bool first(int item)
    {
        if (item >= 0 && static_cast<uint64_t>(item) < kBitmapKeys)
            return mark(static_cast<uint64_t>(item));
        return firstElsewhere(static_cast<uint32_t>(item));
    }
    // True the first time the cell is seen.
    bool first(int fnum, MP3FieldCode code)
    {
        const int c = static_cast<int>(code);
        if (fnum >= 0 && c >= 0 && static_cast<uint64_t>(c) < kCodeSlots &&
            static_cast<uint64_t>(fnum) < kBitmapKeys / kCodeSlots)
            return mark(static_cast<uint64_t>(fnum) * kCodeSlots + static_cast<uint64_t>(c));
        return firstElsewhere((static_cast<uint64_t>(static_cast<uint32_t>(fnum)) << 32) | static_cast<uint32_t>(c));
    }
    size_t count() const { return m_count; }
    void clear();

private:
    static constexpr uint64_t kCodeSlots = 64;
    static constexpr unsigned kPageShift = 15;   // 32,768 elements (4 KiB) per page
    static constexpr uint64_t kBitmapKeys = uint64_t(1) << 28;

    bool mark(uint64_t key)
    {
        const size_t page = static_cast<size_t>(key >> kPageShift);
        uint64_t* bits = page < m_pages.size() ? m_pages[page].get() : nullptr;
        if (!bits)
            bits = addPage(page);
        uint64_t& word = bits[(key & ((uint64_t(1) << kPageShift) - 1)) >> 6];
        const uint64_t bit = uint64_t(1) << (key & 63);
        if (word & bit)
            return false;
        word |= bit;
        ++m_count;
        return true;
    }
    uint64_t* addPage(size_t page);
    bool firstElsewhere(uint64_t key);

    std::vector<std::unique_ptr<uint64_t[]>> m_pages;
    std::unordered_set<uint64_t> m_elsewhere;
    size_t m_count = 0;
};

// A functor filter that passes each element on once (built on VisitOnce).
template <class Functor>
class OnceFunctor;

template <class Kind, class... Element>
class OnceFunctor<ElementFunctor<Kind, Element...>> final : public ElementFunctor<Kind, Element...>
{
public:
    explicit OnceFunctor(ElementFunctor<Kind, Element...>& target) : m_target(target) {}
    void operator()(Element... element) override
    {
        if (m_once.first(element...))
            m_target(element...);
    }

private:
    ElementFunctor<Kind, Element...>& m_target;
    VisitOnce m_once;
};

using OnceFnumFunctor = OnceFunctor<FnumFunctor>;
using OnceRowFunctor = OnceFunctor<RowFunctor>;
using OnceFieldFunctor = OnceFunctor<FieldFunctor>;

// A functor from a callable: FnumFn f([&](int fnum) { ... }); sel.foreachFnum(f);
template <class Functor, class F>
class CallableFunctor;

template <class Kind, class... Element, class F>
class CallableFunctor<ElementFunctor<Kind, Element...>, F> : public ElementFunctor<Kind, Element...>
{
public:
    explicit CallableFunctor(F f) : m_f(std::move(f)) {}
    void operator()(Element... element) override { m_f(element...); }

private:
    F m_f;
};

template <class F>
struct FnumFn final : CallableFunctor<FnumFunctor, F>
{
    using CallableFunctor<FnumFunctor, F>::CallableFunctor;
};
template <class F>
struct RowFn final : CallableFunctor<RowFunctor, F>
{
    using CallableFunctor<RowFunctor, F>::CallableFunctor;
};
template <class F>
struct FieldFn final : CallableFunctor<FieldFunctor, F>
{
    using CallableFunctor<FieldFunctor, F>::CallableFunctor;
};
template <class F>
FnumFn(F) -> FnumFn<F>;
template <class F>
RowFn(F) -> RowFn<F>;
template <class F>
FieldFn(F) -> FieldFn<F>;

// One cell of a vector-backed cell selection.
struct SelCell
{
    int fnum;
    MP3FieldCode code;
};

// Selections over vectors, for headless use and tests. A walk hands over each
// distinct element once, in the order of its first occurrence; size() counts
// the distinct elements.
template <class Sel, class Element>
class VectorSelection : public Sel
{
public:
    VectorSelection() = default;
    explicit VectorSelection(std::vector<Element> items) : m_items(std::move(items)) {}

protected:
    template <class Functor>
    void walk(Functor& functor)
    {
        OnceFunctor<Functor> once(functor);
        for (size_t i = 0; i < m_items.size(); ++i) // by index: the functor may change the vector
            Hand(once, m_items[i]);
    }
    int distinctCount() const;

    std::vector<Element> m_items;

private:
    static void Hand(FnumFunctor& f, int fnum) { f(fnum); }
    static void Hand(RowFunctor& f, int row) { f(row); }
    static void Hand(FieldFunctor& f, const SelCell& cell) { f(cell.fnum, cell.code); }
};

class VectorSelFnums : public VectorSelection<SelFnums, int>
{
public:
    using VectorSelection::VectorSelection;
    std::vector<int>& fnums() { return m_items; }
    const std::vector<int>& fnums() const { return m_items; }
    void foreachFnum(FnumFunctor& functor) override { walk(functor); }
    int size() const override { return distinctCount(); }
};

class VectorSelRows : public VectorSelection<SelRows, int>
{
public:
    using VectorSelection::VectorSelection;
    std::vector<int>& rows() { return m_items; }
    const std::vector<int>& rows() const { return m_items; }
    void foreachRow(RowFunctor& functor) override { walk(functor); }
    int size() const override { return distinctCount(); }
};

class VectorSelFields : public VectorSelection<SelFields, SelCell>
{
public:
    using VectorSelection::VectorSelection;
    std::vector<SelCell>& cells() { return m_items; }
    const std::vector<SelCell>& cells() const { return m_items; }
    void foreachField(FieldFunctor& functor) override { walk(functor); }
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
