#include "tag/Id3v2TagView.h"

#include <algorithm>
#include <string>
#include <wx/debug.h>

#include "tag/Id3v2FrameConverter.h"
#include "tag/Id3v2FrameFactory.h"
#include "tag/Id3v2Frames.h"
#include "tag/Id3v2TagRawView.h"
#include "fio/SaveNotes.h"

namespace
{
const wxString One = wxS("1");

std::u16string Utf16Units(const wxString& s)
{
    std::u16string out;
    out.reserve(s.length());
    for (wxUniChar c : s)
    {
        const wxUint32 v = c.GetValue();
        if (v >= 0x10000)
        {
            out.push_back(static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF)));
        }
        else
        {
            out.push_back(static_cast<char16_t>(v));
        }
    }
    return out;
}

int FieldIndex(MP3FieldCode code)
{
    return code - MP3FieldCode::Title;
}

// A field the view holds as text of its own (not the marks of the picture and
// lyrics lists).
bool IsTextField(MP3FieldCode code)
{
    return code.isId3v2Code() && code != MP3FieldCode::Art && code != MP3FieldCode::Lyrics;
}

// Frame ids of version 2.4 dates that version 2.3 has as TYER and TORY.
const wxString RecordingTimeId = wxS("TDRC");
const wxString OriginalReleaseTimeId = wxS("TDOR");

// A comment kept compressed and unread whose description is empty: the one the
// Comment field would show, were it read. Its data's start alone is inflated.
bool IsUnreadFieldComment(const TagId3v2Frame& frame)
{
    std::vector<uint8_t> start;
    if (frame.code() != MP3FieldCode::Comment || !frame.inflateKeptStart(start, 8) || start.size() < 5)
        return false;
    const auto at = [&](size_t i) { return i < start.size() ? start[i] : 0xFF; };
    switch (start[0])
    {
    case Id3TagDataInputStream::Latin1:
    case Id3TagDataInputStream::Utf8:
        return start[4] == 0;
    case Id3TagDataInputStream::Utf16Bom:
        // Without a byte order mark, or with one before the NUL.
        return (at(4) == 0 && at(5) == 0) ||
               (((at(4) == 0xFF && at(5) == 0xFE) || (at(4) == 0xFE && at(5) == 0xFF)) && at(6) == 0 && at(7) == 0);
    default:
        return at(4) == 0 && at(5) == 0;
    }
}

bool IsFrameId(const TagId3v2Frame& frame, const wxString& id)
{
    return frame.header() && frame.header()->frameId() == id;
}

// The text of a frame kept as raw bytes (a text frame in no table): encoding byte
// and text. False when the bytes are no text frame.
bool RawFrameText(const TagId3v2Frame& frame, wxString& text, bool& isUnicode)
{
    std::vector<uint8_t> body = frame.rawBytes();
    if (body.empty() || body[0] > Id3TagDataInputStream::Utf8)
        return false;
    Id3TagDataInputStream in(body.data(), static_cast<uint32_t>(body.size()));
    const uint8_t encoding = in.readByte();
    isUnicode = encoding != Id3TagDataInputStream::Latin1;
    text = in.readText(encoding, in.bytesLeft());
    // Version 2.4 lists several values separated by NUL: the first counts.
    const int nul = text.Find(wxUniChar(0));
    if (nul != wxNOT_FOUND)
        text.Truncate(static_cast<size_t>(nul));
    return true;
}

// A date frame's year: its first four characters.
struct DateFrame
{
    bool found = false;
    wxString year;
    bool isUnicode = true;

    void take(const TagId3v2Frame& frame)
    {
        wxString text;
        bool unicode = true;
        if (RawFrameText(frame, text, unicode))
        {
            found = true;
            year = text.Left(4);
            isUnicode = unicode;
        }
    }
};
} // namespace

namespace
{
// The keys that tell the items of a kind apart: a frame written for an item takes
// the flags of the frame read for the item of the same key.
wxString CoverKey(const Cover& cover)
{
    return wxString::Format(wxS("%d\n"), cover.pictureType()) + cover.description();
}

wxString LyricKey(const Lyric& lyric)
{
    return lyric.language() + wxS("\n") + lyric.description();
}

std::unique_ptr<TagId3v2Frame> CoverFrame(const Cover& cover)
{
    std::unique_ptr<TagId3v2Frame> frame = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::Art);
    auto* apic = dynamic_cast<TagId3v2FrameAPIC*>(frame.get());
    if (!apic)
        return nullptr;
    apic->setCover(cover);
    return frame;
}

std::unique_ptr<TagId3v2Frame> LyricFrame(const Lyric& lyric)
{
    std::unique_ptr<TagId3v2Frame> frame = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::Lyrics);
    auto* uslt = dynamic_cast<TagId3v2FrameUSLT*>(frame.get());
    if (!uslt)
        return nullptr;
    uslt->setLyric(lyric);
    return frame;
}

std::unique_ptr<TagId3v2Frame> TextFrame(MP3FieldCode code, const wxString& description, const wxString& value)
{
    std::unique_ptr<TagId3v2Frame> frame = TagId3v2FrameFactory::createFrameObject(Id3v2r3, code);
    if (auto* txxx = dynamic_cast<TagId3v2FrameTXXX*>(frame.get()))
        txxx->setDescription(description);
    else if (auto* wxxx = dynamic_cast<TagId3v2FrameWXXX*>(frame.get()))
        wxxx->setDescription(description);
    else
        return nullptr;
    frame->setValue(value);
    return frame;
}

std::unique_ptr<TagId3v2Frame> UfidFrame(const wxString& owner, const Ufid& id)
{
    std::unique_ptr<TagId3v2Frame> frame =
        TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::UniqueFileId);
    auto* ufid = dynamic_cast<TagId3v2FrameUFID*>(frame.get());
    if (!ufid)
        return nullptr;
    ufid->setOwner(owner);
    ufid->setUfid(id);
    return frame;
}

// The kinds of items of which the view holds one per key (user texts and URLs,
// identifiers); pictures and lyrics may share a key.
bool OnePerKey(MP3FieldCode code)
{
    return code != MP3FieldCode::Art && code != MP3FieldCode::Lyrics;
}

typedef std::pair<int, wxString> ItemKey;

// Remembers the status flags, the group and the compression of the frames read whose
// items the view holds now. Of user texts and URLs and identifiers, the view keeps
// one per key, the last: so do the kept flags.
class ItemFlagsKeeper
{
public:
    explicit ItemFlagsKeeper(std::vector<Id3v2ItemFlags>& kept)
        : m_kept(kept)
    {
        for (size_t i = 0; i < m_kept.size(); ++i)
            if (OnePerKey(m_kept[i].code))
                m_at[ItemKey(m_kept[i].code, m_kept[i].key)] = i;
    }

    // `written` makes the frame a write would give for the item as read.
    template <class Make>
    void keep(const TagId3v2Frame& frame, const wxString& key, Make written)
    {
        const MP3FieldCode code = frame.code();
        size_t* earlier = nullptr;
        if (OnePerKey(code))
        {
            const auto found = m_at.find(ItemKey(code, key));
            if (found != m_at.end())
            {
                earlier = &found->second;
                m_kept[*earlier].header.reset();   // replaced, or gone at finish()
                m_gone = true;
            }
        }
        const Id3v2FrameHeaderParser* header = frame.header();
        if (!header || !(header->tagAlterPreservation() || header->fileAlterPreservation() || header->readOnly() ||
                         header->isGrouped() || header->isCompressed()))
            return;
        Id3v2ItemFlags flags{code, key, header->clone(), 0};
        if (header->readOnly())
            if (std::unique_ptr<TagId3v2Frame> made = written())
                flags.digest = made->dataDigest();
        if (earlier)
        {
            m_kept[*earlier] = std::move(flags);
            return;
        }
        if (OnePerKey(code))
            m_at[ItemKey(code, key)] = m_kept.size();
        m_kept.push_back(std::move(flags));
    }

    // Drops the entries of items read again without flags.
    void finish()
    {
        if (m_gone)
            m_kept.erase(std::remove_if(m_kept.begin(), m_kept.end(),
                                        [](const Id3v2ItemFlags& k) { return !k.header; }),
                         m_kept.end());
    }

private:
    std::vector<Id3v2ItemFlags>& m_kept;
    std::map<ItemKey, size_t> m_at;
    bool m_gone = false;
};

// Gives a frame made for an item the flags its frame had when read (each kept entry
// serves one frame, in the order read); a read-only frame whose data changed is no
// longer.
class ItemFlagsGiver
{
public:
    explicit ItemFlagsGiver(const std::vector<Id3v2ItemFlags>& kept)
        : m_kept(kept)
    {
        for (size_t i = 0; i < kept.size(); ++i)
            m_unused.emplace(ItemKey(kept[i].code, kept[i].key), i);
    }

    void give(TagId3v2Frame& frame, const wxString& key)
    {
        const auto found = m_unused.find(ItemKey(frame.code(), key));   // the first of equal keys
        if (found == m_unused.end())
            return;
        const Id3v2ItemFlags& k = m_kept[found->second];
        m_unused.erase(found);
        frame.takeFlagsOf(*k.header);
        if (k.header->readOnly() && frame.dataDigest() != k.digest)
            frame.clearReadOnly();
    }

private:
    const std::vector<Id3v2ItemFlags>& m_kept;
    std::multimap<ItemKey, size_t> m_unused;
};
} // namespace

bool Utf16Less::operator()(const wxString& a, const wxString& b) const
{
    return Utf16Units(a) < Utf16Units(b);
}

Id3v2TagView::Id3v2TagView()
    : m_mcdi(std::make_shared<Mcdi>())
{
    m_isUnicode.set();
}

Id3v2TagView::Id3v2TagView(const Id3v2TagView& tag)
    : MemorySize(tag), ContainerOps(), m_fields(tag.m_fields), m_isUnicode(tag.m_isUnicode), m_covers(tag.m_covers),
      m_lyrics(tag.m_lyrics), m_txxx(tag.m_txxx), m_wxxx(tag.m_wxxx), m_ufids(tag.m_ufids), m_mcdi(tag.m_mcdi)
{
}

Id3v2TagView& Id3v2TagView::operator=(const Id3v2TagView& tag)
{
    if (this == &tag)
        return *this;
    m_fields = tag.m_fields;
    m_isUnicode = tag.m_isUnicode;
    m_covers = tag.m_covers;
    m_lyrics = tag.m_lyrics;
    m_txxx = tag.m_txxx;
    m_wxxx = tag.m_wxxx;
    m_ufids = tag.m_ufids;
    m_mcdi = tag.m_mcdi;
    return *this;
}

const wxString& Id3v2TagView::getField(MP3FieldCode code) const
{
    wxCHECK_MSG(code.isId3v2Code(), EmptyFieldText(), wxS("code.isId3v2Code()"));
    return m_fields.get(static_cast<size_t>(FieldIndex(code)));
}

void Id3v2TagView::setField(MP3FieldCode code, const wxString& value)
{
    wxCHECK_RET(code.isId3v2Code(), wxS("code.isId3v2Code()"));
    m_fields.set(static_cast<size_t>(FieldIndex(code)), value);
}

bool Id3v2TagView::isFieldInUnicode(MP3FieldCode code) const
{
    wxCHECK_MSG(code.isId3v2Code(), true, wxS("code.isId3v2Code()"));
    return m_isUnicode[FieldIndex(code)];
}

void Id3v2TagView::setIsFieldInUnicode(MP3FieldCode code, bool isUnicode)
{
    wxCHECK_RET(code.isId3v2Code(), wxS("code.isId3v2Code()"));
    m_isUnicode[FieldIndex(code)] = isUnicode;
}

bool Id3v2TagView::isFieldToWriteInUnicode(MP3FieldCode code) const
{
    wxASSERT_MSG(code.isId3v2Code(), wxS("code.isId3v2Code()"));
    return true;
}

void Id3v2TagView::setUfid(const wxString& owner, const std::shared_ptr<Ufid>& ufid)
{
    m_ufids[owner] = ufid;
}

void Id3v2TagView::clear()
{
    m_fields.clear();
    m_isUnicode.set();
    removeAllCovers();
    removeAllLyrics();
    m_txxx.clear();
    m_wxxx.clear();
    m_ufids.clear();
    *m_mcdi = Mcdi();
}

int64_t Id3v2TagView::memSize() const
{
    int64_t n = 208 + m_fields.memSize();
    for (const Cover& c : m_covers)
        n += c.memSize();
    for (const Lyric& l : m_lyrics)
        n += l.memSize();
    for (const TextMap* map : {&m_txxx, &m_wxxx})
        for (const auto& e : *map)
            n += TextMemSize(e.first) + TextMemSize(e.second);
    for (const auto& e : m_ufids)
        n += TextMemSize(e.first) + (e.second ? e.second->memSize() : 0);
    n += m_mcdi->memSize();
    n += static_cast<int64_t>(FieldCount);
    return n;
}

// Frames and view

void FillTagView(Id3v2TagView& view, Id3v2TagRawView& rawView)
{
    Id3v2FramesList& frames = rawView.frames();
    bool hasYear = false;
    bool hasOriginalYear = false;
    DateFrame recordingTime;
    DateFrame originalReleaseTime;
    TagId3v2Frame* commentSource = nullptr;
    // The frame each field shows; frames of a field that another frame took over,
    // and frames kept as read, learn what their field shows at the end.
    TagId3v2Frame* shown[Id3v2TagView::FieldCount] = {};
    std::vector<TagId3v2Frame*> hidden;
    std::vector<TagId3v2Frame*> unreadComments;
    // Room for a field per frame and the Audio length the file adds.
    view.m_fields.reserve(frames.size() + 1);
    ItemFlagsKeeper flags(rawView.itemFlags());

    for (auto it = frames.begin(); it != frames.end();)
    {
        TagId3v2Frame& frame = **it;
        if (frame.isOpaque())
        {
            // Frames kept as read (compressed or encrypted) hold no values.
            if (IsTextField(frame.code()) && frame.code() != MP3FieldCode::Comment)
                hidden.push_back(&frame);
            else if (frame.code() == MP3FieldCode::Comment)
                unreadComments.push_back(&frame);
            ++it;
            continue;
        }
        const MP3FieldCode code = frame.code();
        bool drop = false;
        switch (code)
        {
        case MP3FieldCode::Marker:
            if (IsFrameId(frame, RecordingTimeId))
                recordingTime.take(frame);
            else if (IsFrameId(frame, OriginalReleaseTimeId))
                originalReleaseTime.take(frame);
            break;
        case MP3FieldCode::Comment:
            if (auto* comm = dynamic_cast<TagId3v2FrameCOMM*>(&frame))
            {
                comm->setFieldSource(false);
                if (comm->description().empty())
                    commentSource = comm;   // the last one is shown
            }
            break;
        case MP3FieldCode::Art:
            if (auto* apic = dynamic_cast<TagId3v2FrameAPIC*>(&frame))
            {
                view.setField(code, One);
                view.setIsFieldInUnicode(code, apic->isUnicode());
                view.m_covers.push_back(apic->cover());
                flags.keep(frame, CoverKey(apic->cover()), [&] { return CoverFrame(apic->cover()); });
                drop = true;
            }
            break;
        case MP3FieldCode::Lyrics:
            if (auto* uslt = dynamic_cast<TagId3v2FrameUSLT*>(&frame))
            {
                view.setField(code, One);
                view.setIsFieldInUnicode(code, uslt->isUnicode());
                view.m_lyrics.push_back(uslt->lyric());
                flags.keep(frame, LyricKey(uslt->lyric()), [&] { return LyricFrame(uslt->lyric()); });
                drop = true;
            }
            break;
        case MP3FieldCode::UserText:
            if (auto* txxx = dynamic_cast<TagId3v2FrameTXXX*>(&frame))
            {
                view.m_txxx[txxx->description()] = txxx->getValue();
                flags.keep(frame, txxx->description(),
                              [&] { return TextFrame(code, txxx->description(), txxx->getValue()); });
                drop = true;
            }
            break;
        case MP3FieldCode::UserUrl:
            if (auto* wxxx = dynamic_cast<TagId3v2FrameWXXX*>(&frame))
            {
                view.m_wxxx[wxxx->description()] = wxxx->getValue();
                flags.keep(frame, wxxx->description(),
                              [&] { return TextFrame(code, wxxx->description(), wxxx->getValue()); });
                drop = true;
            }
            break;
        case MP3FieldCode::UniqueFileId:
            if (auto* ufid = dynamic_cast<TagId3v2FrameUFID*>(&frame))
            {
                view.m_ufids[ufid->owner()] = ufid->ufid();
                flags.keep(frame, ufid->owner(), [&] { return UfidFrame(ufid->owner(), *ufid->ufid()); });
                drop = true;
            }
            break;
        case MP3FieldCode::MusicCdId:
            if (auto* mcdi = dynamic_cast<TagId3v2FrameMCDI*>(&frame))
                view.m_mcdi = mcdi->mcdi();
            break;
        default:
            if (code.isId3v2Code())
            {
                // A repeated frame: the later one is shown, the earlier one keeps
                // its own value.
                TagId3v2Frame*& before = shown[FieldIndex(code)];
                if (before)
                {
                    if (before->valueInView())
                        before->setValue(view.getField(code));
                    hidden.push_back(before);
                }
                before = &frame;
                frame.giveValue(view.m_fields.slot(static_cast<size_t>(FieldIndex(code))));
                view.setIsFieldInUnicode(code, frame.isUnicode());
                hasYear = hasYear || code == MP3FieldCode::Year;
                hasOriginalYear = hasOriginalYear || code == MP3FieldCode::OriginalYear;
            }
            break;
        }
        if (drop)
            it->reset();   // taken out below, all at once
        ++it;
    }
    frames.erase(std::remove(frames.begin(), frames.end(), nullptr), frames.end());
    flags.finish();
    // Without a comment shown, the field stands for the ones kept unread.
    if (!commentSource)
        for (TagId3v2Frame* comm : unreadComments)
            if (IsUnreadFieldComment(*comm))
                hidden.push_back(comm);
    // The Comment field is written back into the frame it was read from.
    if (commentSource)
    {
        commentSource->setFieldSource(true);
        commentSource->giveValue(view.m_fields.slot(static_cast<size_t>(FieldIndex(MP3FieldCode::Comment))));
        view.setIsFieldInUnicode(MP3FieldCode::Comment, commentSource->isUnicode());
    }

    // Dates of version 2.4 stand in for the years that version 2.3 keeps.
    if (!hasYear && recordingTime.found)
    {
        view.setField(MP3FieldCode::Year, recordingTime.year);
        view.setIsFieldInUnicode(MP3FieldCode::Year, recordingTime.isUnicode);
    }
    if (!hasOriginalYear && originalReleaseTime.found)
    {
        view.setField(MP3FieldCode::OriginalYear, originalReleaseTime.year);
        view.setIsFieldInUnicode(MP3FieldCode::OriginalYear, originalReleaseTime.isUnicode);
    }
    for (TagId3v2Frame* frame : hidden)
        frame->setShownValue(view.getField(frame->code()));
}

void UpdateRawTagView(Id3v2TagRawView& rawView, Id3v2TagView& view)
{
    Id3v2FramesList& frames = rawView.frames();
    // Frames of another version are written in their version 2.3 forms.
    ConvertFramesTo23(rawView);

    // The comment frame the field came from; without a marked one (frames copied
    // elsewhere), the last comment without a description, as when reading.
    TagId3v2Frame* commentSource = nullptr;
    for (const auto& f : frames)
        if (f->isFieldSource() && f->code() == MP3FieldCode::Comment)
            commentSource = f.get();
    if (!commentSource)
        for (const auto& f : frames)
            if (auto* comm = dynamic_cast<TagId3v2FrameCOMM*>(f.get()))
                if (!comm->isOpaque() && comm->description().empty())
                    commentSource = comm;

    std::vector<bool> seen(Id3v2TagView::FieldCount, false);
    // Frames kept unread whose fields were changed: compressed, encrypted.
    std::vector<std::string> replaced[2];
    for (auto it = frames.begin(); it != frames.end();)
    {
        TagId3v2Frame& frame = **it;
        bool keep = true;
        if (frame.isOpaque())
        {
            // A frame kept as read goes once its field was changed: readers that
            // take the first frame would still show the old value. One in no table
            // goes, as any such frame, when it asks to go once the tag is altered.
            keep = frame.code() == MP3FieldCode::Marker ? !frame.header()->tagAlterPreservation()
                   : frame.code() == MP3FieldCode::Comment
                       ? !frame.hasShownValue() || view.getField(frame.code()) == frame.shownValue()
                       : !IsTextField(frame.code()) || view.getField(frame.code()) == frame.shownValue();
            if (!keep)
            {
                if (IsTextField(frame.code()))
                    replaced[frame.header()->isEncrypted()].push_back(
                        std::string(frame.header()->frameId().mb_str(wxConvISO8859_1)));
                it->reset();   // taken out below, all at once
            }
            ++it;
            continue;
        }
        const MP3FieldCode code = frame.code();
        switch (code)
        {
        case MP3FieldCode::Marker:
            // The dates are written as TYER and TORY.
            keep = !(frame.header() && frame.header()->tagAlterPreservation()) &&
                   !IsFrameId(frame, RecordingTimeId) && !IsFrameId(frame, OriginalReleaseTimeId);
            break;
        case MP3FieldCode::Art:
        case MP3FieldCode::Lyrics:
        case MP3FieldCode::UserText:
        case MP3FieldCode::UserUrl:
        case MP3FieldCode::UniqueFileId:
            keep = false;   // made again below
            break;
        case MP3FieldCode::MusicCdId:
            break;
        default:
        {
            if (code == MP3FieldCode::Comment && &frame != commentSource)
            {
                // Comments the view does not show stay as they are, but one without
                // a description would be shown once an empty field's frame is gone.
                auto* comm = dynamic_cast<TagId3v2FrameCOMM*>(&frame);
                keep = !(comm && comm->description().empty() && !comm->getValue().empty() &&
                         view.getField(code).empty());
            }
            else if (code.isId3v2Code())
            {
                seen[FieldIndex(code)] = true;
                const wxString& text = view.getField(code);
                // A frame that kept its values is written as it is while its
                // field shows what it showed; others take the field's text. An
                // empty field writes no frame, so an earlier frame with a value
                // (hidden by a later, empty one) goes too, or it would be shown.
                if (frame.valueInView() || text != frame.shownValue() || (text.empty() && !frame.getValue().empty()))
                {
                    keep = !text.empty();
                    if (keep)
                        frame.setValue(text);
                }
            }
            break;
        }
        }
        if (!keep)
            it->reset();
        ++it;
    }
    frames.erase(std::remove(frames.begin(), frames.end(), nullptr), frames.end());
    SaveNotes::Note(SaveNote::UnreadReplaced, replaced[0]);
    SaveNotes::Note(SaveNote::EncryptedReplaced, replaced[1]);

    view.setField(MP3FieldCode::Art, wxString());
    view.setField(MP3FieldCode::Lyrics, wxString());

    for (MP3FieldCode code : MP3FieldCodes(MP3FieldCode::Title, MP3FieldCode::PaymentUrl))
    {
        const wxString text = view.getField(code);
        if (seen[FieldIndex(code)] || text.empty())
            continue;
        std::unique_ptr<TagId3v2Frame> frame = TagId3v2FrameFactory::createFrameObject(Id3v2r3, code);
        if (!frame)
            continue;
        frame->setValue(text);
        frame->setFieldSource(code == MP3FieldCode::Comment);
        frames.push_back(std::move(frame));
    }

    // Pictures, lyrics, user texts and URLs and identifiers, each with the flags of
    // the frame it was read from.
    ItemFlagsGiver flags(rawView.itemFlags());
    auto add = [&](std::unique_ptr<TagId3v2Frame> frame, const wxString& key) {
        if (!frame)
            return;
        flags.give(*frame, key);
        frames.push_back(std::move(frame));
    };
    if (!view.m_covers.empty())
        view.setField(MP3FieldCode::Art, One);
    for (const Cover& cover : view.m_covers)
        add(CoverFrame(cover), CoverKey(cover));
    if (!view.m_lyrics.empty())
        view.setField(MP3FieldCode::Lyrics, One);
    for (const Lyric& lyric : view.m_lyrics)
        add(LyricFrame(lyric), LyricKey(lyric));
    for (const auto& entry : view.m_txxx)
        add(TextFrame(MP3FieldCode::UserText, entry.first, entry.second), entry.first);
    for (const auto& entry : view.m_wxxx)
        add(TextFrame(MP3FieldCode::UserUrl, entry.first, entry.second), entry.first);
    for (const auto& entry : view.m_ufids)
        if (entry.second)
            add(UfidFrame(entry.first, *entry.second), entry.first);
}
