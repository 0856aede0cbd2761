/*
 * Tests Id3v2TagView and the two functions that move data between it and Id3v2TagRawView. The
 * merge tests first walk hand-built frame bytes into a raw view with Fill. FillTagView then takes
 * fields, covers, lyrics, user maps, UFIDs and the CD identifier out of the frames. After the view
 * is changed, UpdateRawTagView merges it back, and the frames are compared through Describe or
 * their raw bytes. Further tests cover the view's memory size, copies, clear, the cover and lyric
 * lists, and the order of user maps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Id3v2TestUtil.h"
#include "tag/Id3v2FrameFactory.h"
#include "tag/Id3v2TagRawView.h"
#include "tag/Id3v2TagView.h"
#include "fio/SaveNotes.h"

namespace
{
// The leading 00 is the text-encoding byte for Latin-1.
Bytes Latin1Text(const std::string& s)
{
    return Concat({Hex("00"), Bytes(s.begin(), s.end())});
}

// Encoding byte 03 marks UTF-8; the bytes of `utf8` are copied as they are, without conversion.
Bytes Utf8Text(const char* utf8)
{
    const std::string s(utf8);
    return Concat({Hex("03"), Bytes(s.begin(), s.end())});
}

// Encoding, the fixed language "eng", a description ending in NUL, then the text with no
// terminator; the USLT frame below uses the same layout.
Bytes Comm(const std::string& desc, const std::string& text)
{
    return Concat({Hex("00 'eng'"), Bytes(desc.begin(), desc.end()), Hex("00"), Bytes(text.begin(), text.end())});
}

// Encoding, a description ending in NUL, then the value; it also serves as a WXXX body, where the
// value is the URL.
Bytes Txxx(const std::string& desc, const std::string& value)
{
    return Concat({Hex("00"), Bytes(desc.begin(), desc.end()), Hex("00"), Bytes(value.begin(), value.end())});
}

// A raw view holding the frames of a tag body, as the tag reader leaves it.
void Fill(Id3v2TagRawView& raw, const Bytes& body, Id3v2Version ver)
{
    raw.setVersion(ver);
    // WalkFrames reads the body with the frame layout of `ver`; the frames it yields replace
    // whatever the raw view held.
    raw.frames() = WalkFrames(body, ver);
}

std::string Utf8(const wxString& s)
{
    // Used both to compare with std::string expectations and to print frame ids in failure
    // messages.
    return std::string(s.utf8_str());
}

// "ID=value" per frame; comments carry their description in brackets.
std::vector<std::string> Describe(const Id3v2TagRawView& raw)
{
    // Bracketed parts come first, so a COMM whose text lives in the view reads "COMM[]=(view)".
    // One value part is then chosen, in order: a picture's description, a lyric's text, "(view)",
    // or every value of a text frame joined by "|". For example, TPE1 holding "piman" and "jzig"
    // gives "TPE1=piman|jzig". Other frames use getValue, except Marker, MusicCdId and
    // UniqueFileId frames, which get no "=" part, so MCDI reads just "MCDI".
    std::vector<std::string> out;
    for (const auto& f : raw.frames())
    {
        std::string s = Utf8(f->header()->frameId());
        if (auto* comm = dynamic_cast<const TagId3v2FrameCOMM*>(f.get()))
            s += "[" + Utf8(comm->description()) + "]";
        if (auto* txxx = dynamic_cast<const TagId3v2FrameTXXX*>(f.get()))
            s += "[" + Utf8(txxx->description()) + "]";
        if (auto* wxxx = dynamic_cast<const TagId3v2FrameWXXX*>(f.get()))
            s += "[" + Utf8(wxxx->description()) + "]";
        if (auto* ufid = dynamic_cast<const TagId3v2FrameUFID*>(f.get()))
            s += "[" + Utf8(ufid->owner()) + "]";
        if (auto* apic = dynamic_cast<const TagId3v2FrameAPIC*>(f.get()))
            s += "=" + Utf8(apic->cover().description());
        else if (auto* uslt = dynamic_cast<const TagId3v2FrameUSLT*>(f.get()))
            s += "=" + Utf8(uslt->lyric().text());
        else if (f->valueInView())
            s += "=(view)";   // its text is the view's
        else if (auto* t = dynamic_cast<const TagId3v2FrameT*>(f.get()))
        {
            wxString values = t->values();
            // A one-character string holding NUL, the separator between values; a plain L"\0"
            // would be read up to the NUL and come out empty.
            values.Replace(wxString(L"\0", 1), wxS("|"));
            s += "=" + Utf8(values);
        }
        else if (f->code() != MP3FieldCode::Marker && f->code() != MP3FieldCode::MusicCdId &&
                 f->code() != MP3FieldCode::UniqueFileId)
            s += "=" + Utf8(f->getValue());
        out.push_back(s);
    }
    return out;
}

typedef std::vector<std::string> Strings;

// A binary CD table of contents: one track at 0, lead-out at 1000.
const Bytes McdiToc = Hex("00 12 01 01 00 14 01 00 00 00 00 00 00 14 AA 00 00 00 03 E8");

Bytes PictureFrame(const std::string& desc)
{
    // Latin-1 MIME, picture type 3, description, a few bytes of "picture".
    return FrameBytes("APIC", Concat({Hex("00 'image/png' 00 03"), Bytes(desc.begin(), desc.end()), Hex("00 89 50 4E 47")}));
}
} // namespace

TEST(Id3v2TagView, NewViewIsEmptyAndUnicode)
{
    Id3v2TagView view;
    // Every code from Title to PaymentUrl starts empty and is marked Unicode, both as read and as
    // to be written.
    for (MP3FieldCode c : MP3FieldCodes(MP3FieldCode::Title, MP3FieldCode::PaymentUrl))
    {
        EXPECT_EQ(wxString(), view.getField(c)) << c;
        EXPECT_TRUE(view.isFieldInUnicode(c)) << c;
        EXPECT_TRUE(view.isFieldToWriteInUnicode(c)) << c;
    }
    // The CD identifier exists even in a fresh view, with no offsets.
    ASSERT_TRUE(view.mcdi());
    EXPECT_TRUE(view.mcdi()->offsets().empty());
    // 208 + 36 empty texts + the empty CD identifier + 36 flags.
    EXPECT_EQ(208 + 36 * 36 + 28 + 36, view.memSize());
}

// Fields are set in any order, also from a text of the same view (which must
// survive the view making room), emptied, copied and cleared.
TEST(Id3v2TagView, FieldsKeepTheirTextsWhateverTheOrderOfChanges)
{
    Id3v2TagView view;
    // Set out of code order, so later fields are filled before earlier ones.
    const MP3FieldCode codes[] = {MP3FieldCode::PaymentUrl, MP3FieldCode::Title,   MP3FieldCode::Composer,
                                  MP3FieldCode::Album,      MP3FieldCode::Comment, MP3FieldCode::Artist};
    for (MP3FieldCode c : codes)
        view.setField(c, wxString::Format(wxS("text of field %d, long enough to live on the heap"), int(c)));
    // Each copy lands in a field without room: the view grows while the text is read.
    MP3FieldCode from = MP3FieldCode::Title;
    // The chain copies Title's text into Year, then Year's text into the next code, and so on up
    // to Bpm, so every field in that range ends with Title's text, which `title` below rebuilds.
    for (MP3FieldCode to : MP3FieldCodes(MP3FieldCode::Year, MP3FieldCode::Bpm))
    {
        view.setField(to, view.getField(from));
        from = to;
    }
    // Album loses its text, while Publisher was never set: emptying an already empty field must
    // also work.
    view.setField(MP3FieldCode::Album, wxString());
    view.setField(MP3FieldCode::Publisher, wxString());

    // Taken after all changes; both views are checked alike below, and the copy must keep its
    // texts when the view is cleared.
    const Id3v2TagView copy(view);
    const wxString title = wxString::Format(wxS("text of field %d, long enough to live on the heap"), 7);
    int64_t chars = 0;
    for (const Id3v2TagView* v : {static_cast<const Id3v2TagView*>(&view), &copy})
        for (MP3FieldCode c : MP3FieldCodes(MP3FieldCode::Title, MP3FieldCode::PaymentUrl))
        {
            wxString expected;
            // Emptied fields are checked first because Album is also in `codes`; the Year to Bpm
            // range comes next because the chain overwrote whatever `codes` put there.
            if (c == MP3FieldCode::Album || c == MP3FieldCode::Publisher)
                expected = wxString();
            else if (c >= MP3FieldCode::Year && c <= MP3FieldCode::Bpm)
                expected = title;
            else if (std::find(std::begin(codes), std::end(codes), c) != std::end(codes))
                expected = wxString::Format(wxS("text of field %d, long enough to live on the heap"), int(c));
            EXPECT_EQ(expected, v->getField(c)) << c;
            // Counted for the view only, as the copy's size is compared to the view's instead.
            if (v == &view)
                chars += int64_t(expected.length());
        }
    // The expectation charges 8 per held character on top of the size of an empty view.
    EXPECT_EQ(208 + 36 * 36 + 8 * chars + 28 + 36, view.memSize());
    EXPECT_EQ(view.memSize(), copy.memSize());

    // Clearing the view leaves the copy's texts, and the view's size falls back to that of a new
    // view.
    view.clear();
    for (MP3FieldCode c : MP3FieldCodes(MP3FieldCode::Title, MP3FieldCode::PaymentUrl))
        EXPECT_EQ(wxString(), view.getField(c)) << c;
    EXPECT_EQ(title, copy.getField(MP3FieldCode::Title));
    EXPECT_EQ(208 + 36 * 36 + 28 + 36, view.memSize());
}

TEST(Id3v2TagView, FillTakesValuesAndKeepsOnlyFramesItDoesNotOwn)
{
    // Two TIT2 frames, comments with and without a description, a picture, a lyric, two TXXX with
    // the same description, WXXX, UFID, MCDI, XYZ1 and TPE1.
    const Bytes body = Concat({
        FrameBytes("TIT2", Latin1Text("First")),
        FrameBytes("COMM", Comm("desc", "described")),
        FrameBytes("COMM", Comm("", "plain comment")),
        PictureFrame("Front"),
        FrameBytes("USLT", Comm("", "la la")),
        FrameBytes("TXXX", Txxx("key", "one")),
        FrameBytes("TXXX", Txxx("key", "two")),
        FrameBytes("TXXX", Txxx("another", "x")),
        FrameBytes("WXXX", Txxx("site", "http://a")),
        FrameBytes("UFID", Hex("'owner' 00 01 02 03")),
        FrameBytes("MCDI", McdiToc),
        FrameBytes("XYZ1", Hex("01 02")),
        FrameBytes("TIT2", Utf8Text("Second é")),
        FrameBytes("TPE1", Latin1Text("Artist")),
    });
    Id3v2TagRawView raw;
    Fill(raw, body, Id3v2r3);
    // WalkFrames keeps all fourteen, XYZ1 included.
    ASSERT_EQ(14u, raw.frames().size());

    Id3v2TagView view;
    // The frames that become covers, lyrics and map entries leave the raw view; the frames whose
    // text the view shows stay, marked as holding their value in the view.
    FillTagView(view, raw);

    EXPECT_EQ(wxString::FromUTF8("Second é"), view.getField(MP3FieldCode::Title));   // the later frame wins
    EXPECT_TRUE(view.isFieldInUnicode(MP3FieldCode::Title));
    EXPECT_EQ(wxS("Artist"), view.getField(MP3FieldCode::Artist));
    EXPECT_FALSE(view.isFieldInUnicode(MP3FieldCode::Artist));
    // Only the comment without a description feeds the Comment field; the one described "desc"
    // stays a plain frame.
    EXPECT_EQ(wxS("plain comment"), view.getField(MP3FieldCode::Comment));
    EXPECT_FALSE(view.isFieldInUnicode(MP3FieldCode::Comment));
    // Art and Lyrics read "1" here, with one picture and one lyric in the view.
    EXPECT_EQ(wxS("1"), view.getField(MP3FieldCode::Art));
    EXPECT_EQ(wxS("1"), view.getField(MP3FieldCode::Lyrics));
    ASSERT_EQ(1, view.coversCount());
    EXPECT_EQ(wxS("Front"), view.getCover(0).description());
    ASSERT_EQ(1, view.lyricsCount());
    EXPECT_EQ(wxS("la la"), view.getLyric(0).text());
    // Two TXXX share "key": the later value, "two", wins, and the map holds two entries.
    ASSERT_EQ(2u, view.txxx().size());
    EXPECT_EQ(wxS("two"), view.txxx().at(wxS("key")));
    // "another" sorts before "key", so it comes first.
    EXPECT_EQ(wxS("another"), view.txxx().begin()->first);   // sorted by description
    EXPECT_EQ(wxS("http://a"), view.wxxx().at(wxS("site")));
    ASSERT_EQ(1u, view.ufids().count(wxS("owner")));
    // The UFID keeps the three bytes that follow the owner and its NUL.
    EXPECT_EQ(3, view.ufids().at(wxS("owner"))->size());
    EXPECT_FALSE(view.mcdi()->offsets().empty());

    // The texts the view shows live in the view; the earlier TIT2 keeps its own.
    EXPECT_EQ((Strings{"TIT2=First", "COMM[desc]=described", "COMM[]=(view)", "MCDI", "XYZ1", "TIT2=(view)",
                       "TPE1=(view)"}),
              Describe(raw));
}

// A save changes what the user changed: frames of untouched fields are written with
// every value they hold (several values, a genre in its own form, a repeated
// frame); a changed field's frames take its text, and a frame of that field kept
// as read (compressed) goes, as readers that take the first frame would show it.
// A field shown empty because its last frame is empty writes no frame at all: the
// earlier frame it hides would be shown otherwise.
TEST(Id3v2TagView, FramesOfUntouchedFieldsKeepTheirValues)
{
    // Each frame covers one case. TPE1 and TIT1 hold several values, with TIT1's two UTF-16 values
    // read back as "a|b". TCON holds a genre with its number in front, and TIT2 repeats. The last
    // TCOM is empty and hides "Hidden".
    const Bytes body = Concat({
        FrameBytes("TPE1", Hex("00 'piman' 00 'jzig'")),
        FrameBytes("TIT1", Hex("01 FF FE 'a' 00 00 00 FE FF 00 'b'")),
        FrameBytes("TALB", Hex("00 00 00 10 78 9C 01 02 03"), Id3v2r3, 0, 0x80),   // compressed
        FrameBytes("TIT2", Latin1Text("First")),
        FrameBytes("TCON", Latin1Text("(17)Rock")),
        FrameBytes("TCOM", Latin1Text("Hidden")),
        FrameBytes("TIT2", Latin1Text("Second")),
        FrameBytes("TPE2", Latin1Text("Band")),
        FrameBytes("TCOM", Latin1Text("")),
    });
    Id3v2TagRawView raw;
    Fill(raw, body, Id3v2r3);
    Id3v2TagView view;
    FillTagView(view, raw);
    EXPECT_EQ(wxS("piman"), view.getField(MP3FieldCode::Artist));
    EXPECT_EQ(wxS("a"), view.getField(MP3FieldCode::ContentGroup));
    EXPECT_EQ(wxS("Second"), view.getField(MP3FieldCode::Title));
    EXPECT_EQ(wxS("Rock"), view.getField(MP3FieldCode::Genre));
    // Album reads empty: the compressed TALB gives the field no text.
    EXPECT_EQ(wxString(), view.getField(MP3FieldCode::Album));
    // Composer is empty because its last TCOM is empty, although an earlier TCOM holds "Hidden".
    EXPECT_EQ(wxString(), view.getField(MP3FieldCode::Composer));

    // Only Year changes, so the other frames must come back with all their values; TYER is
    // appended last.
    view.setField(MP3FieldCode::Year, wxS("2000"));
    UpdateRawTagView(raw, view);
    // Both TCOM frames are gone, while the compressed TALB stays, since Album was not changed.
    const Strings untouched{"TPE1=piman|jzig", "TIT1=a|b", "TALB=", "TIT2=First", "TCON=(17)Rock",
                            "TIT2=Second", "TPE2=Band", "TYER=2000"};
    EXPECT_EQ(untouched, Describe(raw));
    // Written and read back, the values are the same.
    for (const auto& f : raw.frames())
    {
        // Each frame, packed and walked back on its own, must give exactly one frame, and text
        // frames must give the same values.
        const Bytes packed = PackFrame(*f);
        auto back = WalkFrames(packed, Id3v2r3);
        ASSERT_EQ(1u, back.size());
        if (auto* t = dynamic_cast<TagId3v2FrameT*>(f.get()))
        {
            EXPECT_EQ(t->values(), dynamic_cast<TagId3v2FrameT&>(*back[0]).values());
        }
    }
    // A second update with no change in between leaves the frames as they are.
    UpdateRawTagView(raw, view);
    EXPECT_EQ(untouched, Describe(raw));

    // Setting a field to its current text is not a change, so TPE1 keeps "jzig".
    view.setField(MP3FieldCode::Artist, wxS("piman"));   // the same text: still untouched
    view.setField(MP3FieldCode::ContentGroup, wxS("c"));
    view.setField(MP3FieldCode::Title, wxS("New"));
    view.setField(MP3FieldCode::Genre, wxS("Jazz"));
    view.setField(MP3FieldCode::Album, wxS("Album"));
    UpdateRawTagView(raw, view);
    // Both TIT2 frames take "New", TIT1 keeps only "c", and TCON is written with its number in
    // front as "(8)Jazz". The new TALB is appended after TYER.
    EXPECT_EQ((Strings{"TPE1=piman|jzig", "TIT1=c", "TIT2=New", "TCON=(8)Jazz", "TIT2=New", "TPE2=Band", "TYER=2000",
                       "TALB=Album"}),
              Describe(raw));
}

TEST(Id3v2TagView, UpdateMergesTheViewIntoTheFrames)
{
    const Bytes body = Concat({
        FrameBytes("TIT2", Latin1Text("First")),
        FrameBytes("TPE1", Latin1Text("Artist")),
        FrameBytes("XYZ1", Hex("01 02")),
        FrameBytes("XYZ2", Hex("01 02"), Id3v2r3, 0x80),   // tag alter preservation: dropped
        FrameBytes("MCDI", McdiToc),
        FrameBytes("TIT2", Latin1Text("Second")),
        PictureFrame("Old"),
        FrameBytes("TXXX", Txxx("b", "1")),
        FrameBytes("TXXX", Txxx("b", "2")),
        FrameBytes("UFID", Hex("'own' 00 41 42")),
    });
    Id3v2TagRawView raw;
    Fill(raw, body, Id3v2r3);
    Id3v2TagView view;
    FillTagView(view, raw);

    view.setField(MP3FieldCode::Title, wxS("New"));
    view.setField(MP3FieldCode::Artist, wxString());              // cleared: its frame goes
    view.setField(MP3FieldCode::PaymentUrl, wxS("http://pay"));   // new: appended in code order
    view.setField(MP3FieldCode::Album, wxS("Album"));
    Lyric lyric;
    lyric.setText(wxS("words"));
    view.addLyric(lyric);
    // WXXX entries are set through the map directly, not through setField.
    view.wxxx()[wxS("w")] = wxS("http://w");

    UpdateRawTagView(raw, view);
    EXPECT_EQ(Id3v2r3, raw.version());
    // Kept frames keep their places and both TIT2 frames take "New". New text frames follow in
    // code order, then pictures, lyrics, TXXX, WXXX and UFID. The two TXXX "b" frames collapse
    // into one with the later value.
    EXPECT_EQ((Strings{"TIT2=New", "XYZ1", "MCDI", "TIT2=New", "TALB=Album", "WPAY=http://pay", "APIC=Old",
                       "USLT=words", "TXXX[b]=2", "WXXX[w]=http://w", "UFID[own]"}),
              Describe(raw));
    EXPECT_EQ(wxS("1"), view.getField(MP3FieldCode::Art));
    EXPECT_EQ(wxS("1"), view.getField(MP3FieldCode::Lyrics));

    // Every frame packs; a second update changes nothing.
    for (const auto& f : raw.frames())
    {
        bool ok = false;
        // PackFrame reports success through `ok`; the packed length must equal getPackedSize, the
        // figure FramesSize sums.
        const Bytes packed = PackFrame(*f, &ok);
        EXPECT_TRUE(ok) << Utf8(f->header()->frameId());
        EXPECT_EQ(f->getPackedSize(), packed.size());
    }
    const Strings once = Describe(raw);
    UpdateRawTagView(raw, view);
    EXPECT_EQ(once, Describe(raw));

    // Removing the last picture and lyric empties their fields, and their frames go.
    view.removeCover(0);
    view.removeLyric(0);
    EXPECT_EQ(wxString(), view.getField(MP3FieldCode::Art));
    EXPECT_EQ(wxString(), view.getField(MP3FieldCode::Lyrics));
    UpdateRawTagView(raw, view);
    EXPECT_EQ((Strings{"TIT2=New", "XYZ1", "MCDI", "TIT2=New", "TALB=Album", "WPAY=http://pay", "TXXX[b]=2",
                       "WXXX[w]=http://w", "UFID[own]"}),
              Describe(raw));
}

TEST(Id3v2TagView, CommentWithDescriptionOnlyStaysBesideTheCommentField)
{
    Id3v2TagRawView raw;
    Fill(raw, FrameBytes("COMM", Comm("desc", "described")), Id3v2r3);
    Id3v2TagView view;
    FillTagView(view, raw);
    // A comment with a description gives the Comment field no text.
    EXPECT_EQ(wxString(), view.getField(MP3FieldCode::Comment));

    // The typed text goes into a new COMM after the described one, with an empty description and
    // language "eng".
    view.setField(MP3FieldCode::Comment, wxS("typed"));
    UpdateRawTagView(raw, view);
    ASSERT_EQ((Strings{"COMM[desc]=described", "COMM[]=typed"}), Describe(raw));
    EXPECT_EQ(wxS("eng"), dynamic_cast<TagId3v2FrameCOMM&>(*raw.frames()[1]).language());

    // Emptying the field removes its own frame only.
    view.setField(MP3FieldCode::Comment, wxString());
    UpdateRawTagView(raw, view);
    EXPECT_EQ((Strings{"COMM[desc]=described"}), Describe(raw));
}

// The Comment field goes back into the frame it was read from (the last comment
// without a description); the other comments stay as they were, but those without a
// description go with the field's own when it is emptied (they would be shown).
TEST(Id3v2TagView, CommentFieldWritesIntoItsOwnFrame)
{
    Id3v2TagRawView raw;
    Fill(raw,
         Concat({FrameBytes("COMM", Comm("", "english")),
                 FrameBytes("COMM", Concat({Hex("00 'deu' 00"), Bytes{'d', 'e', 'u', 't', 's', 'c', 'h'}})),
                 FrameBytes("COMM", Comm("iTunNORM", " 0000044E"))}),
         Id3v2r3);
    Id3v2TagView view;
    FillTagView(view, raw);
    // The field takes the last comment without a description, "deutsch", not the first.
    EXPECT_EQ(wxS("deutsch"), view.getField(MP3FieldCode::Comment));
    view.setField(MP3FieldCode::Comment, wxS("neu"));
    // "neu" replaces the text of that frame where it stands, and the frame keeps its language.
    UpdateRawTagView(raw, view);
    EXPECT_EQ((Strings{"COMM[]=english", "COMM[]=neu", "COMM[iTunNORM]= 0000044E"}), Describe(raw));
    EXPECT_EQ(wxS("deu"), dynamic_cast<TagId3v2FrameCOMM&>(*raw.frames()[1]).language());

    // Frames that lost their mark (copied elsewhere) find the same frame again.
    for (auto& f : raw.frames())
        f->setFieldSource(false);
    // With every mark cleared, the update must choose the frame the way FillTagView did: the last
    // comment without a description.
    view.setField(MP3FieldCode::Comment, wxS("wieder"));
    UpdateRawTagView(raw, view);
    EXPECT_EQ((Strings{"COMM[]=english", "COMM[]=wieder", "COMM[iTunNORM]= 0000044E"}), Describe(raw));

    // Emptying the field drops both comments without a description; the iTunNORM comment has one
    // and stays.
    view.setField(MP3FieldCode::Comment, wxString());
    UpdateRawTagView(raw, view);
    EXPECT_EQ((Strings{"COMM[iTunNORM]= 0000044E"}), Describe(raw));
}

// Version 2.4 keeps the year in TDRC and the original year in TDOR; they give the
// Year fields (TYER and TORY win) and are written back as TYER and TORY.
TEST(Id3v2TagView, DatesOfVersion24GiveTheYearFields)
{
    // `year` and `originalYear` are the expected field texts, empty where a field must stay empty.
    struct Case
    {
        const char* name;
        Bytes body;
        Id3v2Version ver;
        const char* year;
        const char* originalYear;
    };
    const Case cases[] = {
        {"TDRC and TDOR", Concat({FrameBytes("TDRC", Utf8Text("2004-05-06T10:00"), Id3v2r4),
                                  FrameBytes("TDOR", Latin1Text("1969"), Id3v2r4)}),
         Id3v2r4, "2004", "1969"},
        {"TYER wins over a later TDRC", Concat({FrameBytes("TYER", Latin1Text("1999"), Id3v2r4),
                                                FrameBytes("TDRC", Latin1Text("2004"), Id3v2r4)}),
         Id3v2r4, "1999", ""},
        {"TORY wins over an earlier TDOR", Concat({FrameBytes("TDOR", Latin1Text("2001"), Id3v2r4),
                                                   FrameBytes("TORY", Latin1Text("1970"), Id3v2r4)}),
         Id3v2r4, "", "1970"},
        {"short date", FrameBytes("TDRC", Latin1Text("98"), Id3v2r4), Id3v2r4, "98", ""},
        {"TDRC in a version 2.3 tag", FrameBytes("TDRC", Latin1Text("2010"), Id3v2r3), Id3v2r3, "2010", ""},
        {"not a text frame", FrameBytes("TDRC", Hex("07 32 30"), Id3v2r4), Id3v2r4, "", ""},
    };
    for (const Case& c : cases)
    {
        Id3v2TagRawView raw;
        Fill(raw, c.body, c.ver);
        Id3v2TagView view;
        FillTagView(view, raw);
        // For example, TDRC "2004-05-06T10:00" gives "2004", "98" is kept whole, and a TDRC whose
        // encoding byte is 07 gives nothing.
        EXPECT_EQ(wxString::FromUTF8(c.year), view.getField(MP3FieldCode::Year)) << c.name;
        EXPECT_EQ(wxString::FromUTF8(c.originalYear), view.getField(MP3FieldCode::OriginalYear)) << c.name;

        // Written as version 2.3: TYER/TORY from the fields, no TDRC/TDOR beside them.
        UpdateRawTagView(raw, view);
        for (const auto& f : raw.frames())
        {
            const wxString id = f->header()->frameId();
            EXPECT_TRUE(id != wxS("TDRC") && id != wxS("TDOR")) << c.name;
            // The update writes every frame as version 2.3, whatever the tag's version was.
            EXPECT_EQ(Id3v2r3, f->version()) << c.name;
        }
        const Strings frames = Describe(raw);
        for (const std::string& id : {std::string("TYER=") + c.year, std::string("TORY=") + c.originalYear})
        {
            // "TYER=" and "TORY=" are 5 characters long, so an empty expected year is not searched
            // for.
            if (id.size() > 5)
            {
                EXPECT_NE(frames.end(), std::find(frames.begin(), frames.end(), id)) << c.name;
            }
        }
    }
}

TEST(Id3v2TagView, OtherVersionsKeepTheirFramesInVersion23Forms)
{
    const Bytes body = Concat({
        FrameBytes("TIT2", Latin1Text("Title"), Id3v2r4),
        FrameBytes("XYZ1", Hex("01 02"), Id3v2r4),
        FrameBytes("COMM", Comm("desc", "described"), Id3v2r4),
        FrameBytes("MCDI", McdiToc, Id3v2r4),
        FrameBytes("TDRC", Latin1Text("2004"), Id3v2r4),
    });
    Id3v2TagRawView raw;
    Fill(raw, body, Id3v2r4);
    Id3v2TagView view;
    FillTagView(view, raw);
    UpdateRawTagView(raw, view);
    // The tag itself becomes version 2.3, and its TDRC becomes a TYER appended at the end.
    EXPECT_EQ(Id3v2r3, raw.version());
    EXPECT_EQ((Strings{"TIT2=Title", "XYZ1", "COMM[desc]=described", "MCDI", "TYER=2004"}), Describe(raw));
    for (const auto& f : raw.frames())
        EXPECT_EQ(Id3v2r3, f->version());

    // Version 2.2: the same, with the 2.3 ids.
    Id3v2TagRawView raw22;
    Fill(raw22, Concat({FrameBytes("TT2", Latin1Text("T"), Id3v2r2), FrameBytes("TYE", Latin1Text("1990"), Id3v2r2)}),
         Id3v2r2);
    Id3v2TagView view22;
    FillTagView(view22, raw22);
    UpdateRawTagView(raw22, view22);
    // TT2 and TYE come back under their version 2.3 ids, TIT2 and TYER.
    EXPECT_EQ((Strings{"TIT2=T", "TYER=1990"}), Describe(raw22));
}

// The data of frames in no table, converted to version 2.3.
TEST(Id3v2TagView, FramesInNoTableConvertToVersion23)
{
    // Data compressed, after its size before compression (version 2.3).
    const auto Packed = [](const Bytes& plain) {
        // The plain length goes first, big-endian in four bytes, then the deflated data; for
        // example, 13 bytes give 00 00 00 0D.
        const uint32_t n = static_cast<uint32_t>(plain.size());
        return Concat({Bytes{uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)}, Deflated(plain)});
    };
    // "a" and "b", each with its own FF FE mark and NUL terminator. This 13-byte form is what
    // UTF-8 values and people lists are expected to become.
    const Bytes utf16Ab = Hex("01 FF FE 'a' 00 00 00 FF FE 'b' 00 00 00");
    // Chapter data placed ahead of the sub-frames in the CHAP cases.
    const Bytes chapter = Hex("'c' 00 00 00 00 00 00 00 03 E8 FF FF FF FF FF FF FF FF");
    // A picture frame whose encoding no version knows: where its description ends is
    // unknown (as 8-bit text, the picture would start with 00 00).
    const Bytes badPicture = Hex("07 'image/png' 00 03 FF FE 'd' 00 00 00 89 'PNG' 0D 0A 1A 0A");
    // Each case lists the frames expected after the update, as id and data, and the ids the save
    // notes as left out. An empty list means no note at all. In the version 2.2 case, for example,
    // TDA and TCP become TDAT and TCMP, while CRM and PIC are left out. Of the three LNK frames,
    // the two pointing to TT2 and TDA survive as LINK frames pointing to TIT2 and TDAT.
    struct Case
    {
        const char* name;
        Id3v2Version ver;
        Bytes body;
        std::vector<std::pair<std::string, Bytes>> expected;   // id and data, in order
        std::vector<std::string> leftOut = {};                  // the save's note
    } cases[] = {
        {"UTF-8 text becomes UTF-16, each value with its mark", Id3v2r4, FrameBytes("TSOP", Hex("03 'a' 00 'b'"), Id3v2r4),
         {{"TSOP", utf16Ab}}},
        {"8-bit and UTF-16 text and binary frames keep their data", Id3v2r4,
         Concat({FrameBytes("TCMP", Hex("00 '1'"), Id3v2r4), FrameBytes("PRIV", Hex("'o' 00 01 02"), Id3v2r4)}),
         {{"TCMP", Hex("00 '1'")}, {"PRIV", Hex("'o' 00 01 02")}}},
        {"frames version 2.3 cannot hold go", Id3v2r4,
         Concat({FrameBytes("RVA2", Hex("'x' 00 01 00 00 00"), Id3v2r4), FrameBytes("TDRL", Hex("00 '2001'"), Id3v2r4),
                 FrameBytes("TSST", Hex("00 's'"), Id3v2r4)}),
         {},
         {"RVA2", "TDRL", "TSST"}},
        {"a full date gives TDAT and TIME", Id3v2r4, FrameBytes("TDRC", Hex("03 '2001-02-03T04:05:06'"), Id3v2r4),
         {{"TDAT", Hex("01 FF FE '0' 00 '3' 00 '0' 00 '2' 00 00 00")},
          {"TIME", Hex("01 FF FE '0' 00 '4' 00 '0' 00 '5' 00 00 00")}}},
        {"people lists give IPLS", Id3v2r4,
         Concat({FrameBytes("TIPL", Hex("03 'a' 00"), Id3v2r4), FrameBytes("TMCL", Hex("00 'b'"), Id3v2r4)}),
         {{"IPLS", utf16Ab}}},
        {"version 2.2 ids", Id3v2r2, Concat({FrameBytes("TDA", Hex("00 '0302'"), Id3v2r2),
                                            FrameBytes("TCP", Hex("00 '1'"), Id3v2r2),
                                            FrameBytes("CRM", Hex("'o' 00 01"), Id3v2r2),
                                            FrameBytes("PIC", Hex("07 'PNG' 03 FF FE 'd' 00 00 00 89 'PNG'"),
                                                       Id3v2r2)}),
         {{"TDAT", Hex("00 '0302'")}, {"TCMP", Hex("00 '1'")}},
         {"CRM", "PIC"}},
        {"chapters convert their sub-frames", Id3v2r4,
         FrameBytes("CHAP",
                    Concat({Hex("'c' 00 00 00 00 00 00 00 03 E8 FF FF FF FF FF FF FF FF"),
                            FrameBytes("TIT2", Hex("03 'a' 00 'b'"), Id3v2r4)}),
                    Id3v2r4),
         {{"CHAP", Concat({Hex("'c' 00 00 00 00 00 00 00 03 E8 FF FF FF FF FF FF FF FF"),
                           FrameBytes("TIT2", utf16Ab, Id3v2r3)})}}},
        {"sub-frames of chapters get texts in UTF-16, whatever their kind", Id3v2r4,
         FrameBytes("CHAP",
                    Concat({chapter, FrameBytes("WXXX", Hex("03 'd' 00 'http://x'"), Id3v2r4),
                            FrameBytes("TXXX", Hex("03 'k' 00 'v'"), Id3v2r4),
                            FrameBytes("COMM", Hex("03 'eng' 'd' 00 't'"), Id3v2r4),
                            FrameBytes("APIC", Hex("03 'image/png' 00 03 'd' 00 89 50"), Id3v2r4),
                            FrameBytes("TIT2", Hex("01 FF FE 'a' 00"), Id3v2r4)}),
                    Id3v2r4),
         {{"CHAP", Concat({chapter, FrameBytes("WXXX", Hex("01 FF FE 'd' 00 00 00 'http://x'")),
                           FrameBytes("TXXX", Hex("01 FF FE 'k' 00 00 00 FF FE 'v' 00 00 00")),
                           FrameBytes("COMM", Hex("01 'eng' FF FE 'd' 00 00 00 FF FE 't' 00 00 00")),
                           FrameBytes("APIC", Hex("01 'image/png' 00 03 FF FE 'd' 00 00 00 89 50")),
                           FrameBytes("TIT2", Hex("01 FF FE 'a' 00"))})}}},
        {"a version 2.3 chapter with a UTF-8 sub-frame", Id3v2r3,
         FrameBytes("CHAP", Concat({chapter, FrameBytes("WXXX", Hex("03 00 'http://x'"))})),
         {{"CHAP", Concat({chapter, FrameBytes("WXXX", Hex("01 FF FE 00 00 'http://x'"))})}}},
        {"version 2.3 frames whose texts cannot be read stay as they are", Id3v2r3,
         Concat({FrameBytes("TSOP", Hex("07 'a'")), FrameBytes("GEOB", Hex("03 'text/plain'")),
                 FrameBytes("APIC", badPicture), FrameBytes("TSOA", Hex("03 'b'"))}),
         {{"TSOP", Hex("07 'a'")},
          {"GEOB", Hex("03 'text/plain'")},
          {"APIC", badPicture},
          {"TSOA", Hex("01 FF FE 'b' 00 00 00")}}},
        {"frames in no table with texts in UTF-8", Id3v2r4,
         Concat({FrameBytes("SYLT", Hex("03 'eng' 02 01 'd' 00 'x' 00 00 00 00 10"), Id3v2r4),
                 FrameBytes("USER", Hex("03 'eng' 't'"), Id3v2r4),
                 FrameBytes("GEOB", Hex("02 'text/plain' 00 00 'f' 00 00 00 'd' 00 00 01 02"), Id3v2r4)}),
         {{"SYLT", Hex("01 'eng' 02 01 FF FE 'd' 00 00 00 FF FE 'x' 00 00 00 00 00 00 10")},
          {"USER", Hex("01 'eng' FF FE 't' 00 00 00")},
          {"GEOB", Hex("01 'text/plain' 00 FF FE 'f' 00 00 00 FF FE 'd' 00 00 00 01 02")}}},
        {"an encoding no version knows or a broken layout: the frame goes", Id3v2r4,
         Concat({FrameBytes("TSOP", Hex("07 'a'"), Id3v2r4), FrameBytes("GEOB", Hex("03 'text/plain'"), Id3v2r4),
                 FrameBytes("APIC", badPicture, Id3v2r4), FrameBytes("TSOA", Hex("03 'b'"), Id3v2r4)}),
         {{"TSOA", Hex("01 FF FE 'b' 00 00 00")}},
         {"TSOP", "GEOB", "APIC"}},
        {"version 2.2 frames that version 2.3 names otherwise", Id3v2r2,
         Concat({FrameBytes("TPA", Hex("00 '1/2'"), Id3v2r2), FrameBytes("GP1", Hex("00 'g'"), Id3v2r2),
                 FrameBytes("MVN", Hex("00 'm'"), Id3v2r2), FrameBytes("MVI", Hex("00 '2'"), Id3v2r2),
                 FrameBytes("LNK", Hex("'TT2' 'http://x' 00 'id'"), Id3v2r2),
                 FrameBytes("LNK", Hex("'ZZZ' 'http://y' 00"), Id3v2r2),
                 FrameBytes("LNK", Hex("'TDA' 'http://z' 00"), Id3v2r2)}),
         {{"TPOS", Hex("00 '1/2'")},
          {"GRP1", Hex("00 'g'")},
          {"MVNM", Hex("00 'm'")},
          {"MVIN", Hex("00 '2'")},
          {"LINK", Hex("'TIT2' 'http://x' 00 'id'")},
          {"LINK", Hex("'TDAT' 'http://z' 00")}},
         {"LNK"}},
        {"flagged sub-frames of a version 2.3 chapter stay as they are", Id3v2r3,
         FrameBytes("CHAP", Concat({chapter, FrameBytes("TIT2", Hex("07 03 'a'"), Id3v2r3, 0x40, 0x20),
                                    FrameBytes("TXXX", Hex("00 00 00 05 80 01 02"), Id3v2r3, 0, 0xC0),
                                    FrameBytes("TPE1", Hex("03 'b'"), Id3v2r3, 0x80, 0)})),
         {{"CHAP", Concat({chapter, FrameBytes("TIT2", Hex("07 03 'a'"), Id3v2r3, 0x40, 0x20),
                           FrameBytes("TXXX", Hex("00 00 00 05 80 01 02"), Id3v2r3, 0, 0xC0),
                           FrameBytes("TPE1", Hex("01 FF FE 'b' 00 00 00"), Id3v2r3, 0x80, 0)})}}},
        {"flagged sub-frames of a version 2.4 chapter in their version 2.3 forms", Id3v2r4,
         FrameBytes("CHAP",
                    Concat({chapter, FrameBytes("TIT2", Hex("07 03 'a'"), Id3v2r4, 0x20, 0x40),
                            FrameBytes("TXXX", Hex("07 80 00 00 00 05 01 02"), Id3v2r4, 0, 0x4D),
                            FrameBytes("TPE1", Hex("80 01 02"), Id3v2r4, 0, 0x04),
                            FrameBytes("TPE2", Hex("01 02"), Id3v2r4, 0, 0x08),
                            FrameBytes("TPE3", Hex("01 FF 00 FE 'c' 00 FF 00 00"), Id3v2r4, 0x10, 0x02),
                            FrameBytes("TPE4", Hex("78 9C 63 3E BC 12 00 02 3B 01 70"), Id3v2r4, 0, 0x08),
                            FrameBytes("TOPE", Hex("07 78 9C 63 48 06 00 00 65 00 64"), Id3v2r4, 0, 0x48),
                            FrameBytes("TOLY", Hex("80 78 9C 63 48 06 00 00 65 00 64"), Id3v2r4, 0, 0x0C)}),
                    Id3v2r4),
         {{"CHAP", Concat({chapter, FrameBytes("TIT2", Hex("07 01 FF FE 'a' 00 00 00"), Id3v2r3, 0x40, 0x20),
                           FrameBytes("TXXX", Hex("00 00 00 05 80 07 01 02"), Id3v2r3, 0, 0xE0),
                           FrameBytes("TPE1", Hex("80 01 02"), Id3v2r3, 0, 0x40),
                           FrameBytes("TPE3", Hex("01 FF FE 'c' 00 FF 00"), Id3v2r3, 0x20, 0),
                           FrameBytes("TPE4", Packed(Hex("01 FF FE E9 00 00 00")), Id3v2r3, 0, 0x80),
                           FrameBytes("TOPE", Hex("00 00 00 02 07 78 9C 63 48 06 00 00 65 00 64"), Id3v2r3, 0, 0xA0)})}},
         {"TPE2", "TOLY"}},
        {"compressed sub-frames with a data length indicator: texts in UTF-16, compressed again", Id3v2r4,
         FrameBytes("CHAP",
                    Concat({chapter, FrameBytes("TIT2", Concat({Hex("00 00 00 04"), Deflated(Hex("03 'a' 00 'b'"))}),
                                                Id3v2r4, 0, 0x09),
                            FrameBytes("TPE1", Concat({Hex("09 00 00 00 02"), Deflated(Hex("00 'p'"))}), Id3v2r4,
                                       0, 0x49)}),
                    Id3v2r4),
         {{"CHAP", Concat({chapter, FrameBytes("TIT2", Packed(utf16Ab), Id3v2r3, 0, 0x80),
                           FrameBytes("TPE1", Concat({Hex("00 00 00 02 09"), Deflated(Hex("00 'p'"))}), Id3v2r3, 0,
                                      0xA0)})}}},
        {"compressed frames in no table: read only when their data must change, kept compressed", Id3v2r4,
         Concat({FrameBytes("PRIV", Concat({Hex("00 00 00 05"), Deflated(Hex("'o' 00 01 02 03"))}), Id3v2r4, 0, 0x09),
                 FrameBytes("PRIV", Deflated(Hex("'p' 00 04")), Id3v2r4, 0, 0x08),
                 FrameBytes("GEOB", Concat({Hex("05 00 00 00 0D"), Deflated(Hex("03 'text/plain' 00 00 00 01"))}),
                            Id3v2r4, 0, 0x49),
                 FrameBytes("TSOP", Deflated(Hex("03 'a' 00 'b'")), Id3v2r4, 0, 0x08),
                 FrameBytes("TIPL", Deflated(Hex("03 'a' 00 'b'")), Id3v2r4, 0, 0x08),
                 FrameBytes("CHAP", Deflated(Concat({chapter, FrameBytes("TIT2", Hex("03 'a' 00 'b'"), Id3v2r4)})),
                            Id3v2r4, 0, 0x08),
                 FrameBytes("RVA2", Deflated(Hex("'x' 00 01 00 00 00")), Id3v2r4, 0, 0x08),
                 FrameBytes("XYZ1", Hex("01 02 03"), Id3v2r4, 0, 0x08),
                 FrameBytes("XYZ2", Hex("00 00 00 07 01 02 03"), Id3v2r4, 0, 0x09),
                 FrameBytes("XYZ3", Deflated(Hex("01")), Id3v2r4, 0x40, 0x08)}),
         {{"PRIV", Concat({Hex("00 00 00 05"), Deflated(Hex("'o' 00 01 02 03"))})},
          {"PRIV", Concat({Hex("00 00 00 03"), Deflated(Hex("'p' 00 04"))})},
          {"GEOB", Concat({Hex("00 00 00 15 05"), Deflated(Hex("01 'text/plain' 00 FF FE 00 00 FF FE 00 00 01"))})},
          {"TSOP", Packed(utf16Ab)},
          {"CHAP", Packed(Concat({chapter, FrameBytes("TIT2", utf16Ab)}))},
          {"XYZ2", Hex("00 00 00 07 01 02 03")},
          {"IPLS", utf16Ab}},
         {"RVA2", "XYZ1"}},
        {"an empty sub-frame of a chapter stays as it is", Id3v2r4,
         FrameBytes("CTOC", Concat({Hex("'t' 00 03 01 'c' 00"), FrameBytes("CHAP", Bytes(), Id3v2r4),
                                    FrameBytes("CTOC", Bytes(), Id3v2r4)}),
                    Id3v2r4),
         {{"CTOC", Concat({Hex("'t' 00 03 01 'c' 00"), FrameBytes("CHAP", Bytes()), FrameBytes("CTOC", Bytes())})}}},
        {"chapters nested deeper than two levels go", Id3v2r4,
         FrameBytes("CHAP", Concat({chapter, FrameBytes("CHAP", Concat({chapter, FrameBytes("CHAP", chapter, Id3v2r4)}),
                                                            Id3v2r4)}),
                    Id3v2r4),
         {{"CHAP", Concat({chapter, FrameBytes("CHAP", chapter, Id3v2r3)})}},
         {"CHAP"}},
    };
    for (const Case& c : cases)
    {
        // Names the case in every failure raised inside the loop.
        SCOPED_TRACE(c.name);
        Id3v2TagRawView raw;
        Fill(raw, c.body, c.ver);
        Id3v2TagView view;
        FillTagView(view, raw);
        // Emptying Year keeps a TYER drawn from a TDRC out of the results, so the full-date case
        // shows only TDAT and TIME.
        view.setField(MP3FieldCode::Year, wxString());
        std::vector<SaveNote> notes;
        {
            // The collector's block holds just the update, so the notes compared below are the
            // ones it raised.
            SaveNotes collect(notes);
            UpdateRawTagView(raw, view);
        }
        std::vector<SaveNote> leftOut;
        // Expected: one FramesLeftOut note listing the ids in case order, or no note at all.
        if (!c.leftOut.empty())
            leftOut.push_back({SaveNote::FramesLeftOut, c.leftOut});
        EXPECT_EQ(leftOut, notes);
        std::vector<std::pair<std::string, Bytes>> got;
        for (const auto& f : raw.frames())
        {
            EXPECT_EQ(Id3v2r3, f->version());
            // rawBytes gives a frame's data without its header, so sub-frame headers inside CHAP
            // data are compared but top-level headers are not.
            got.emplace_back(Utf8(f->header()->frameId()), f->rawBytes());
        }
        EXPECT_EQ(c.expected, got);
    }
}

TEST(Id3v2TagView, CoverAndLyricLists)
{
    Id3v2TagView view;
    Cover a = Cover::fromBytes(std::string("\x89PNG"), wxS("image/png"));
    // A clone is a separate cover, while a plain copy shares the original, as the removals below
    // rely on.
    Cover b = a.clone();
    EXPECT_EQ(0, view.addCover(a));
    view.insertCover(1, b);   // at the count: appended
    EXPECT_TRUE(view.getCover(1).isSame(b));
    // A clone of `a` matches no entry, because removal goes by sameness, so -1 comes back and both
    // covers stay.
    EXPECT_EQ(-1, view.removeCover(a.clone()));
    EXPECT_EQ(2, view.coversCount());
    Cover copyOfB = b;
    // The plain copy of `b` is found at index 1, and that index is returned.
    EXPECT_EQ(1, view.removeCover(copyOfB));
    // One cover is left, so Art still reads "1".
    EXPECT_EQ(wxS("1"), view.getField(MP3FieldCode::Art));
    view.setCover(0, b);
    EXPECT_TRUE(view.getCover(0).isSame(b));   // the view shares what it is given
    EXPECT_EQ(0, view.removeCover(b));
    EXPECT_EQ(wxString(), view.getField(MP3FieldCode::Art));
    view.insertCover(0, a);
    EXPECT_EQ(wxS("1"), view.getField(MP3FieldCode::Art));
    view.removeAllCovers();
    EXPECT_EQ(wxString(), view.getField(MP3FieldCode::Art));

    Lyric l1, l2;
    view.addLyric(l1);
    view.insertLyric(0, l2);
    EXPECT_TRUE(view.getLyric(0).isSame(l2));
    // A fresh Lyric matches neither entry, although l1 and l2 are default-built too: sameness is
    // not equal content.
    EXPECT_EQ(-1, view.removeLyric(Lyric()));
    EXPECT_EQ(1, view.removeLyric(l1));
    EXPECT_EQ(wxS("1"), view.getField(MP3FieldCode::Lyrics));
    // Removing by index also empties Lyrics once no lyric is left.
    view.removeLyric(0);
    EXPECT_EQ(wxString(), view.getField(MP3FieldCode::Lyrics));
}

TEST(Id3v2TagView, CopiesShareValuesAndClearEmptiesTheSharedCdIdentifier)
{
    Id3v2TagRawView raw;
    Fill(raw, Concat({FrameBytes("TIT2", Latin1Text("T")), FrameBytes("MCDI", McdiToc),
                      FrameBytes("UFID", Hex("'own' 00 41"))}),
         Id3v2r3);
    Id3v2TagView view;
    FillTagView(view, raw);
    view.setIsFieldInUnicode(MP3FieldCode::Title, false);
    Cover cover = Cover::fromBytes(std::string("\x89PNG"), wxS("image/png"));
    view.addCover(cover);

    Id3v2TagView copy;
    // Assignment copies the Unicode flag and shares the cover, the UFID data and the CD
    // identifier.
    copy = view;
    EXPECT_EQ(wxS("T"), copy.getField(MP3FieldCode::Title));
    EXPECT_FALSE(copy.isFieldInUnicode(MP3FieldCode::Title));
    EXPECT_TRUE(copy.getCover(0).isSame(cover));
    EXPECT_EQ(view.ufids().at(wxS("own")), copy.ufids().at(wxS("own")));
    ASSERT_EQ(view.mcdi(), copy.mcdi());
    ASSERT_FALSE(copy.mcdi()->offsets().empty());
    const int64_t copySize = copy.memSize();
    EXPECT_EQ(view.memSize(), copySize);

    // The pointer is kept to check that clear empties the same object rather than replacing it.
    const std::shared_ptr<Mcdi> held = view.mcdi();
    view.clear();
    EXPECT_EQ(held, view.mcdi());   // emptied in place
    // Because the identifier is shared, the copy sees it empty as well.
    EXPECT_TRUE(copy.mcdi()->offsets().empty());
    EXPECT_EQ(wxString(), view.getField(MP3FieldCode::Title));
    EXPECT_TRUE(view.isFieldInUnicode(MP3FieldCode::Title));
    EXPECT_EQ(0, view.coversCount());
    EXPECT_EQ(wxString(), view.getField(MP3FieldCode::Art));
    EXPECT_TRUE(view.ufids().empty());
    EXPECT_EQ(wxS("T"), copy.getField(MP3FieldCode::Title));   // fields are the copy's own
}

TEST(Id3v2TagView, UserMapsSortByUtf16CodeUnits)
{
    Utf16Less less;
    // U+FF5E (full-width tilde) sorts after a character outside the BMP in UTF-16.
    const wxString bmpHigh = wxString::FromUTF8("\xEF\xBD\x9E");
    const wxString astral = wxString::FromUTF8("\xF0\x9F\x8E\xB5");
    // Outside the BMP, a character takes a surrogate pair whose first unit lies between D800 and
    // DBFF, below FF5E. It therefore sorts first, although its code point is larger.
    EXPECT_TRUE(less(astral, bmpHigh));
    EXPECT_FALSE(less(bmpHigh, astral));
    EXPECT_TRUE(less(wxS("a"), wxS("b")));
    // A prefix sorts before the longer string.
    EXPECT_TRUE(less(wxS("a"), wxS("ab")));
}
