#pragma once

#include <string>
#include <vector>
#include <wx/string.h>

class wxXmlDocument;

// The XML of a server reply, held to limits that bound the work of whatever parser it
// goes to. Each step is one pass of expat over the bytes, linear in their size
// whatever their shape, and nothing is built before the limits are checked.
namespace XmlReply
{
// Elements nested deeper than this are refused (libxml2 stops at 256 as well).
constexpr int MaxDepth = 256;
// Attributes of one element: a real reply has a handful.
constexpr int MaxAttributes = 64;
// Elements of a whole reply. A release reply holds some 25-40 elements a track (the
// track, its recording, the artist credits of both, the disc's offsets): the largest
// box sets of the service, of some 200 discs and 5,000-6,000 tracks (Bach 333, Mozart
// 225: the most the MusicBrainz cap of 4 MiB holds), come to about 200,000. A reply of
// more is refused before any tree is built: each element is a node of the parser's
// tree and, for libmusicbrainz5, an object of up to half a kilobyte.
constexpr int MaxElements = 250000;

// Nothing but white space (an empty reply among them).
bool IsBlank(const std::string& bytes);

// Elements of one name that a reply holds at most (the parser of its client builds
// something large of each).
struct Counted
{
    const char* name;
    int most;
};

// Bounds a client adds to the limits: elements of some names, and attributes of the
// whole reply (0: only those of each element are bounded).
struct Bounds
{
    std::vector<Counted> counted;
    int attributes = 0;
};

// Whether the bytes are a well-formed document within the limits (depth, attributes of
// an element, elements in all, and `bounds` when given) and without a document type
// declaration; `reason` (when given) gets why not, as a line for the user. No service
// the lookup asks sends a document type: one that comes can only bring entities, whose
// expansion in attribute values expat cannot turn off, so the check stops at its
// start, before any declaration is read.
bool Check(const std::string& bytes, wxString* reason = nullptr, const Bounds* bounds = nullptr);

// Parses a reply into `doc` as wxXmlDocument::Load would (elements, attributes, text
// and CDATA; text of white space alone, comments and processing instructions left
// out), in time linear in its size. A blank reply and one that fails Check are
// refused; a refusal leaves `doc` as it was. The new tree is handed over, not copied.
bool Load(const std::string& bytes, wxXmlDocument& doc, wxString* reason = nullptr);
} // namespace XmlReply
