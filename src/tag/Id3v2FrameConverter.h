#pragma once

class Id3v2TagRawView;

// Turns the frames of a version 2.2 or 2.4 tag into their version 2.3 forms, so
// that a tag written as version 2.3 keeps what the view does not own: frames of
// the same layout keep their data (2.2 ids become their 2.3 ids, UTF-8 and UTF-16BE
// text becomes UTF-16 with a byte-order mark, chapters convert their sub-frames),
// TDRC gives TDAT and TIME, TIPL and TMCL give IPLS (the view writes the years as
// TYER and TORY). Frames that version 2.3 cannot hold in any form are dropped,
// named in one log line. A version 2.3 list is left as it is.
void ConvertFramesTo23(Id3v2TagRawView& rawView);
