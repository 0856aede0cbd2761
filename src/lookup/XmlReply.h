#pragma once

#include <string>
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

// Nothing but white space (an empty reply among them).
bool IsBlank(const std::string& bytes);

// Whether the bytes are a well-formed document within the limits and without a
// document type declaration; `reason` (when given) gets why not, as a line for the
// user. No service the lookup asks sends a document type: one that comes can only
// bring entities, whose expansion in attribute values expat cannot turn off, so the
// check stops at its start, before any declaration is read.
bool Check(const std::string& bytes, wxString* reason = nullptr);

// Parses a reply into `doc` as wxXmlDocument::Load would (elements, attributes, text
// and CDATA; text of white space alone, comments and processing instructions left
// out), in time linear in its size. A blank reply and one that fails Check are
// refused; a refusal leaves `doc` as it was. The new tree is handed over, not copied.
bool Load(const std::string& bytes, wxXmlDocument& doc, wxString* reason = nullptr);
} // namespace XmlReply
