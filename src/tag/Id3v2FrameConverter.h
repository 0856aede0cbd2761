#pragma once

class Id3v2TagRawView;

// Turns the frames of a version 2.2 or 2.4 tag into their version 2.3 forms, so
// that a tag written as version 2.3 keeps what the view does not own: frames of
// the same layout keep their data (2.2 ids become their 2.3 ids, a link names the
// linked frame by its 2.3 id), TDRC gives TDAT and TIME, TIPL and TMCL give IPLS
// (the view writes the years as TYER and TORY). In every version, texts in UTF-8
// or UTF-16BE (text, user text, URL and picture descriptions, comments, lyrics,
// objects, synchronised texts, terms of use, ownership and commercial frames)
// become UTF-16 with a byte-order mark, in chapters' sub-frames too, so every
// frame converted carries encoding 0 or 1 (a frame of a version 2.3 tag whose
// text cannot be read stays as it was). Frames kept as read go over with their
// data as it is and their flags; a compressed one whose data must change (or that
// has no size before compression) is inflated, converted as any frame, and kept
// compressed. Compressed chapters' sub-frames are inflated, converted and
// compressed again. What all of it inflates is bounded for the tag (8 MiB).
// Frames of another version that version 2.3 cannot hold in any form, or whose
// text cannot be read, are dropped, named to the running save (SaveNotes).
void ConvertFramesTo23(Id3v2TagRawView& rawView);
