#pragma once

#include <type_traits>
#include <vector>
#include <wx/debug.h>

#include "tag/MP3Tag.h"

// The picture and lyric list operations, written once for every tag view. A view
// makes small list objects on demand (they only hold references) and the named
// container slots of ContainerOps hand each call to them.

// What a read at a bad index answers.
template <class Item>
Item NoItem()
{
    if constexpr (std::is_same_v<Item, Cover>)
        return Cover::none();
    else
        return Item();
}

// A list held in a vector. The owner's mirror field (Art or Lyrics) reads "1"
// while the list holds an item and "" otherwise, written through the owner's
// setField. The list of a tag (`tag` given) also keeps the tag's flags: an add
// makes the tag modified and present, every other change but set makes it
// modified (removal by identity even when nothing is found); and set stores an
// independent copy. Every change, set included, makes the tag changed (a save
// writes it). Removal by identity finds the item that shares the given
// item's data, not one with equal content.
template <class Item, class Owner>
class MirroredList
{
public:
    MirroredList(std::vector<Item>& items, Owner& owner, MP3FieldCode field, MP3Tag* tag = nullptr)
        : m_items(items), m_owner(owner), m_field(field), m_tag(tag)
    {
    }

    // The same list, keeping the flags of `tag`.
    MirroredList forTag(MP3Tag& tag) const { return MirroredList(m_items, m_owner, m_field, &tag); }

    int count() const { return static_cast<int>(m_items.size()); }

    Item get(int idx) const
    {
        wxCHECK_MSG(idx >= 0 && idx < count(), NoItem<Item>(), wxS("i < size()"));
        return m_items[idx];
    }

    void set(int idx, const Item& item)
    {
        wxCHECK_RET(idx >= 0 && idx < count(), wxS("i < size()"));
        if (m_tag)
            m_tag->m_changed = true;
        m_items[idx] = m_tag ? item.clone() : item;
    }

    int add(const Item& item)
    {
        if (m_tag)
            m_tag->m_modified = m_tag->m_changed = m_tag->m_present = true;
        mirror(true);
        m_items.push_back(item);
        return count() - 1;
    }

    // The index the item had, or -1.
    int remove(const Item& item)
    {
        touch();
        for (int i = 0; i < count(); ++i)
        {
            if (m_items[i].isSame(item))
            {
                erase(i);
                return i;
            }
        }
        return -1;
    }

    void removeAt(int idx)
    {
        touch();
        wxCHECK_RET(idx >= 0 && idx < count(), wxS("i < size()"));
        erase(idx);
    }

    // Before `idx`, which may equal the count.
    void insert(int idx, const Item& item)
    {
        touch();
        wxCHECK_RET(idx >= 0 && idx <= count(), wxS("i <= size()"));
        m_items.insert(m_items.begin() + idx, item);
        mirror(true);
    }

    void removeAll()
    {
        touch();
        mirror(false);
        m_items.clear();
    }

private:
    void touch()
    {
        if (m_tag)
            m_tag->m_modified = m_tag->m_changed = true;
    }
    void mirror(bool any) { m_owner.setField(m_field, any ? wxString(wxS("1")) : wxString()); }
    void erase(int idx)
    {
        m_items.erase(m_items.begin() + idx);
        if (m_items.empty())
            mirror(false);
    }

    std::vector<Item>& m_items;
    Owner& m_owner;
    MP3FieldCode m_field;
    MP3Tag* m_tag;
};

// Two lists seen as one: the first's items, then the second's. An index below
// the first's count addresses the first, any other index minus that count the
// second; an insert at the first's count appends to the first. An add goes to
// the first list, and with `copyAdds` an independent copy to the second too.
template <class First, class Second>
class JoinedList
{
public:
    JoinedList(First first, Second second, bool copyAdds) : m_first(first), m_second(second), m_copyAdds(copyAdds) {}

    int count() const { return m_first.count() + m_second.count(); }

    auto get(int idx) const
    {
        using Item = decltype(m_first.get(0));
        const int n = m_first.count();
        if (idx < n)
            return m_first.get(idx);
        wxCHECK_MSG(idx - n < m_second.count(), NoItem<Item>(), wxS("idx < second count"));
        return m_second.get(idx - n);
    }

    template <class Item>
    void set(int idx, const Item& item)
    {
        const int n = m_first.count();
        if (idx < n)
            return m_first.set(idx, item);
        wxCHECK_RET(idx - n < m_second.count(), wxS("idx < second count"));
        m_second.set(idx - n, item);
    }

    // The index in the first list.
    template <class Item>
    int add(const Item& item)
    {
        const int idx = m_first.add(item);
        if (m_copyAdds)
            m_second.add(item.clone());
        return idx;
    }

    // The index that the list holding the item reports, or -1.
    template <class Item>
    int remove(const Item& item)
    {
        const int idx = m_first.remove(item);
        return idx != -1 ? idx : m_second.remove(item);
    }

    void removeAt(int idx)
    {
        const int n = m_first.count();
        if (idx < n)
            return m_first.removeAt(idx);
        wxCHECK_RET(idx - n < m_second.count(), wxS("idx < second count"));
        m_second.removeAt(idx - n);
    }

    template <class Item>
    void insert(int idx, const Item& item)
    {
        const int n = m_first.count();
        if (idx <= n)
            return m_first.insert(idx, item);
        wxCHECK_RET(idx - n <= m_second.count(), wxS("idx <= second count"));
        m_second.insert(idx - n, item);
    }

    void removeAll()
    {
        m_first.removeAll();
        m_second.removeAll();
    }

private:
    First m_first;
    Second m_second;
    bool m_copyAdds;
};

// The named container slots of a view, each handed to the list objects that
// View::coverList() and View::lyricList() make.
template <class View, class Base>
class ContainerOps : public Base
{
public:
    using Base::Base;

    Cover getCover(int idx) const override { return covers().get(idx); }
    void setCover(int idx, const Cover& cover) override { covers().set(idx, cover); }
    int addCover(const Cover& cover) override { return covers().add(cover); }
    int coversCount() const override { return covers().count(); }
    int removeCover(const Cover& cover) override { return covers().remove(cover); }
    void removeCover(int idx) override { covers().removeAt(idx); }
    void insertCover(int idx, const Cover& cover) override { covers().insert(idx, cover); }
    void removeAllCovers() override { covers().removeAll(); }

    Lyric getLyric(int idx) const override { return lyrics().get(idx); }
    void setLyric(int idx, const Lyric& lyric) override { lyrics().set(idx, lyric); }
    void addLyric(const Lyric& lyric) override { lyrics().add(lyric); }
    int lyricsCount() const override { return lyrics().count(); }
    int removeLyric(const Lyric& lyric) override { return lyrics().remove(lyric); }
    void removeLyric(int idx) override { lyrics().removeAt(idx); }
    void insertLyric(int idx, const Lyric& lyric) override { lyrics().insert(idx, lyric); }
    void removeAllLyrics() override { lyrics().removeAll(); }

private:
    // The list objects hold references only; the const slots merely read through them.
    View& view() const { return const_cast<View&>(static_cast<const View&>(*this)); }
    auto covers() const { return view().coverList(); }
    auto lyrics() const { return view().lyricList(); }
};

// The two container interfaces, for a view that is no MP3Tag.
class ItemContainers : public CoverContainer, public LyricContainer
{
};
