#include "tag/MP3TagId3v1.h"

#include <wx/debug.h>

#include "fio/FileIO.h"
#include "tag/Id3v1TagParser.h"

namespace
{
const wxString One = wxS("1");
} // namespace

MP3TagId3v1& MP3TagId3v1::operator=(const MP3TagId3v1& tag)
{
    if (this != &tag)
    {
        m_view = tag.m_view;
        m_lyrics3 = tag.m_lyrics3;
    }
    return *this;
}

void MP3TagId3v1::load(fio::File& file)
{
    m_modified = m_changed = false;

    Id3v1TagParser parser;
    parser.load(file, m_view);
    m_present = parser.isPresent();
    m_sizeOnDisk = parser.sizeOnDisk();

    m_lyrics3.setLoaded(false);
    m_lyrics3.setSize(0);
    m_lyrics3.setVersion(0);
    m_lyrics3.setHasId3v1(m_present);
    const bool found = m_lyrics3.doLoad(file, m_present);
    m_lyrics3.setLoaded(found);
    if (found)
    {
        m_lyrics3.toView(m_view);
        m_sizeOnDisk += m_lyrics3.size();
        m_present = true;
    }
}

bool MP3TagId3v1::plan(fio::File& file, Id3v1WritePlan& out)
{
    out = Id3v1WritePlan();
    const int64_t length = file.length();
    std::string block;
    bool hasId3v1 = false;
    if (length < 0 || !m_lyrics3.plan(m_view, file, out.cut, block, hasId3v1))
    {
        out.failedStep = Id3v1WritePlan::Lyrics3Step;
        out.reason = m_lyrics3.failure();
        return false;
    }
    out.oldTail.resize(static_cast<size_t>(length - out.cut));
    if (!out.oldTail.empty() && !file.readAt(out.cut, &out.oldTail[0], out.oldTail.size()))
    {
        out.failedStep = Id3v1WritePlan::Lyrics3Step;
        return false;
    }
    // A file that never had either block gets no empty ID3v1 tag: only the
    // removal of a tag that was there writes one with the Comment " ".
    const bool forced = hasId3v1 || !block.empty() || out.cut != length;
    // Texts the block lengthened and the user left stay in the ID3v1 tag as it held them.
    Id3v1TagView kept = m_view;
    const std::string tag = Id3v1TagParser::BlockFor(m_lyrics3.keepId3v1Texts(kept) ? kept : m_view, forced);
    out.lyrics3Size = static_cast<int>(block.size());
    out.id3v1Size = static_cast<int>(tag.size());
    out.newTail = block + tag;
    return true;
}

void MP3TagId3v1::stored(const Id3v1WritePlan& plan)
{
    m_lyrics3.setStored(m_view, plan.newTail.data(), size_t(plan.lyrics3Size));
    m_modified = m_changed = false;
    m_sizeOnDisk = plan.lyrics3Size + plan.id3v1Size;
}

bool MP3TagId3v1::store(fio::File& file)
{
    // Both blocks are worked out first and written with one patch, so a failure
    // leaves neither written (and an ID3v1 tag is never cut off behind a block).
    Id3v1WritePlan p;
    if (!plan(file, p))
        return false;
    if (p.newTail != p.oldTail &&
        !fio::PatchFile(file, {fio::Patch{p.cut, p.newTail}}, p.cut + int64_t(p.newTail.size())))
        return false;
    stored(p);
    return true;
}

int64_t MP3TagId3v1::memSize() const
{
    return m_view.memSize() + m_lyrics3.memSize() + 272;
}

void MP3TagId3v1::clear()
{
    m_changed = true;
    m_view.clear();
    // The lyric may share its record with a lyric of the other tag (synchronisation
    // hands it over by sharing): empty a record of its own, not the shared one.
    if (m_lyrics3.lyric().isOk() && m_lyrics3.lyric().isShared())
        m_lyrics3.lyric().renew();
    m_lyrics3.clear();
}

void MP3TagId3v1::remove()
{
    MP3Tag::remove();
    clear();
}

const wxString& MP3TagId3v1::getField(MP3FieldCode code) const
{
    wxCHECK_MSG(code.isId3v1Code(), EmptyFieldText(), wxS("code.isId3v1Code()"));
    return m_view.getField(code);
}

bool MP3TagId3v1::setField(MP3FieldCode code, const wxString& value)
{
    wxCHECK_MSG(code.isId3v1Code(), false, wxS("code.isId3v1Code()"));
    m_view.setField(code, value);
    m_modified = m_changed = true;
    m_present = true;
    return true;
}

bool MP3TagId3v1::isFieldInUnicode(MP3FieldCode) const
{
    return false;
}

bool MP3TagId3v1::isFieldToWriteInUnicode(MP3FieldCode) const
{
    return false;
}

// Lyrics: the one lyric of the Lyrics3 block.

int MP3TagId3v1::LyricList::count() const
{
    const Lyric& lyric = m_tag.m_lyrics3.lyric();
    return lyric.isOk() && !lyric.text().empty() ? 1 : 0;
}

Lyric MP3TagId3v1::LyricList::get(int) const
{
    return m_tag.m_lyrics3.lyric();
}

void MP3TagId3v1::LyricList::set(int, const Lyric& lyric)
{
    m_tag.m_changed = true;
    m_tag.m_lyrics3.lyric() = lyric.clone();
}

int MP3TagId3v1::LyricList::add(const Lyric& lyric)
{
    m_tag.setField(MP3FieldCode::Lyrics, One);
    m_tag.m_lyrics3.lyric() = lyric;
    return 0;
}

int MP3TagId3v1::LyricList::remove(const Lyric& lyric)
{
    if (!m_tag.m_lyrics3.lyric().isSame(lyric))
        return -1;
    removeAll();
    return 0;
}

void MP3TagId3v1::LyricList::removeAt(int idx)
{
    if (idx == 0)
        removeAll();
}

void MP3TagId3v1::LyricList::insert(int, const Lyric& lyric)
{
    add(lyric);
}

void MP3TagId3v1::LyricList::removeAll()
{
    m_tag.m_modified = m_tag.m_changed = true;
    m_tag.m_lyrics3.lyric().reset();
    m_tag.setField(MP3FieldCode::Lyrics, wxString());
}
