/*
 * Keeps the ID3v2 field view and the raw frame list in step across load, write and edit. A load
 * refills the raw frames from the parser and derives the view from them. A store or plan first
 * merges the view back into the raw frames and hands those to the parser. Setting a field marks
 * the tag present.
 */
#include "tag/MP3TagId3v2.h"

#include <wx/debug.h>

#include "fio/FileIO.h"

MP3TagId3v2& MP3TagId3v2::operator=(const MP3TagId3v2& tag)
{
    m_view = tag.m_view;
    return *this;
}

void MP3TagId3v2::load(fio::File& file, std::optional<uint64_t>* sumOnDisk)
{
    m_modified = m_changed = false;
    // The frames of an earlier read must not outlive a tag that is gone (or
    // unreadable) now: the next write would put them back.
    m_rawView.clear();
    Id3v2TagParser parser;
    if (parser.load(file, m_rawView))
        FillTagView(m_view, m_rawView);
    m_present = parser.isPresent();
    // Too large is set only when the parser reports no tag present yet a size above MaxTagSize.
    m_tooLarge = !m_present && parser.tagSize() > Id3v2TagParser::MaxTagSize;
    m_sizeOnDisk = static_cast<int32_t>(parser.sizeOnDisk());
    uint64_t sum = 0;
    if (sumOnDisk)
        *sumOnDisk = parser.sumOnDisk(sum) ? std::optional<uint64_t>(sum) : std::nullopt;
}

bool MP3TagId3v2::store(fio::File& file)
{
    UpdateRawTagView(m_rawView, m_view);
    Id3v2TagParser parser;
    if (!parser.store(file, m_rawView))
        return false;
    m_sizeOnDisk = static_cast<int32_t>(parser.sizeOnDisk());
    // Sizes and flags change only after a successful write, so a failure leaves the tag modified.
    m_modified = m_changed = false;
    return true;
}

bool MP3TagId3v2::plan(fio::File& file, Id3v2WritePlan& out)
{
    UpdateRawTagView(m_rawView, m_view);
    Id3v2TagParser parser;
    return parser.plan(file, m_rawView, out);
}

void MP3TagId3v2::stored(const Id3v2WritePlan& plan)
{
    // A plan that writes no tag keeps the old size, while the flags clear either way.
    if (plan.write)
        m_sizeOnDisk = static_cast<int32_t>(plan.tag.size());
    m_modified = m_changed = false;
}

int64_t MP3TagId3v2::memSize() const
{
    return m_view.memSize() + m_rawView.memSize() + 260;
}

void MP3TagId3v2::clear()
{
    m_changed = true;
    m_view.clear();
}

void MP3TagId3v2::remove()
{
    MP3Tag::remove();
    // The raw frames are emptied as well, because store merges the view into them and would
    // otherwise write the old frames back.
    m_rawView.frames().clear();
    m_rawView.itemFlags().clear();
    clear();
}

const wxString& MP3TagId3v2::getField(MP3FieldCode code) const
{
    return m_view.getField(code);
}

bool MP3TagId3v2::setField(MP3FieldCode code, const wxString& value)
{
    wxCHECK_MSG(code.isId3v2Code(), false, wxS("code.isId3v2Code()"));
    m_view.setField(code, value);
    m_modified = m_changed = true;
    m_present = true;
    return true;
}

void MP3TagId3v2::learnField(MP3FieldCode code, const wxString& value)
{
    m_view.setField(code, value);
    // Unlike setField, this leaves m_changed untouched and makes no code check.
    m_modified = m_present = true;
}

bool MP3TagId3v2::isFieldInUnicode(MP3FieldCode code) const
{
    return m_view.isFieldInUnicode(code);
}

bool MP3TagId3v2::isFieldToWriteInUnicode(MP3FieldCode code) const
{
    return m_view.isFieldToWriteInUnicode(code);
}
