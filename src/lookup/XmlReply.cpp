/*
 * Holds server XML to fixed limits, then parses it, in two expat passes over the same bytes. Check
 * runs handlers (Limits) that only count nesting, elements, named elements and attributes, and
 * stop at the first bound crossed or at a document type. Load runs Check and, when it passes, a
 * second parser whose handlers (Builder) link wxXmlNode objects into a tree. The handlers reach
 * their state only through expat's user data pointer, which must be set before parsing.
 */
#include "lookup/XmlReply.h"

#include "lookup/LookupErrors.h"

#include <climits>
#include <cstring>
#include <expat.h>
#include <memory>
#include <vector>
#include <wx/xml/xml.h>

namespace
{

// Frees the parser whenever a Parser goes out of scope, so each early return of Check and Load
// releases it.
struct ParserDeleter
{
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};
using Parser = std::unique_ptr<XML_ParserStruct, ParserDeleter>;

// Discards whatever input has no handler of its own, so in Load comments, processing instructions
// and unexpanded entity references never reach the tree.
void Ignore(void*, const XML_Char*, int) {}

// A parser of UTF-8 (or what the document declares, among expat's own encodings) that
// leaves references to internal entities unexpanded and reads no external entity.
Parser NewParser(void* user)
{
    Parser p(XML_ParserCreate(nullptr));
    // A parser that could not be made comes back null; Check and Load then refuse the reply
    // without a reason.
    if (!p)
        return p;
    XML_SetUserData(p.get(), user);
    // A default handler turns off the expansion of internal entities in text.
    XML_SetDefaultHandler(p.get(), Ignore);
    XML_SetParamEntityParsing(p.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    return p;
}

// Runs the parser over the whole reply at once (a single call keeps expat linear).
bool RunParser(XML_Parser p, const std::string& bytes)
{
    // XML_Parse takes an int length; replies are capped far below.
    if (bytes.size() > static_cast<size_t>(INT_MAX))
        return false;
    // XML_TRUE marks this chunk as the last, so an unclosed element fails here instead of waiting
    // for more bytes.
    return XML_Parse(p, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_OK;
}

void SetReason(wxString* reason, const wxString& text)
{
    if (reason)
        *reason = text;
}

// The first pass: depth and attribute counts, nothing kept.
struct Limits
{
    XML_Parser parser = nullptr;
    const XmlReply::Bounds* bounds = nullptr;
    // One counter per entry of bounds->counted, matched by index; Check fills it with zeros before
    // parsing.
    std::vector<int> named;   // elements of each counted name so far
    int depth = 0;
    int elements = 0;
    int attributes = 0;
    bool tooDeep = false;
    bool tooManyElements = false;
    const XmlReply::Counted* tooManyNamed = nullptr;
    bool tooManyAttributes = false;
    bool tooManyInAll = false;
    bool doctype = false;

    // Each test runs only when the earlier ones pass: an element at level 257 sets tooDeep and is
    // not counted among elements, named ones or attributes. At most one flag is ever set, since
    // each one stops the parser.
    static void Start(void* user, const XML_Char* name, const XML_Char** atts)
    {
        auto* s = static_cast<Limits*>(user);
        int count = 0;
        for (const XML_Char** a = atts; *a; a += 2)
            ++count;
        if (++s->depth > XmlReply::MaxDepth)
            s->tooDeep = true;
        else if (++s->elements > XmlReply::MaxElements)
            s->tooManyElements = true;
        else if (const XmlReply::Counted* over = s->overNamed(name))
            s->tooManyNamed = over;
        else if (count > XmlReply::MaxAttributes)
            s->tooManyAttributes = true;
        else if (s->bounds && s->bounds->attributes > 0 && (s->attributes += count) > s->bounds->attributes)
            s->tooManyInAll = true;
        else
            return;
        // Stopping makes XML_Parse fail, which Check reports through the flag rather than as
        // ill-formed XML.
        XML_StopParser(s->parser, XML_FALSE);
    }
    static void End(void* user, const XML_Char*) { --static_cast<Limits*>(user)->depth; }

    // The bound `name` goes over with this element, if any.
    const XmlReply::Counted* overNamed(const XML_Char* name)
    {
        if (!bounds)
            return nullptr;
        for (size_t i = 0; i < bounds->counted.size(); ++i)
        {
            const XmlReply::Counted& c = bounds->counted[i];
            if (std::strcmp(name, c.name) == 0)
                return ++named[i] > c.most ? &c : nullptr;
        }
        return nullptr;
    }
    // Called at the start of the declaration, so parsing stops before its internal subset and any
    // entity are read.
    static void StartDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        auto* s = static_cast<Limits*>(user);
        s->doctype = true;
        XML_StopParser(s->parser, XML_FALSE);
    }
};

wxString FromUtf8(const XML_Char* text)
{
    return wxString::FromUTF8(text);
}

// The second pass: the tree, each node appended in constant time (wxXmlNode's own
// AddChild and AddAttribute walk their lists) and each run of text made once.
class Builder
{
public:
    explicit Builder(XML_Parser p) : m_parser(p) {}

    std::unique_ptr<wxXmlNode> takeRoot() { return std::move(m_root); }
    bool failed() const { return m_failed; }

    static void Start(void* user, const XML_Char* name, const XML_Char** atts)
    {
        static_cast<Builder*>(user)->guard([&](Builder& b) { b.start(name, atts); });
    }
    static void End(void* user, const XML_Char*)
    {
        static_cast<Builder*>(user)->guard([](Builder& b) { b.end(); });
    }
    // expat may deliver one run of text in several calls; the pieces gather in m_text until
    // flushText or EndCdata makes one node.
    static void Text(void* user, const XML_Char* s, int len)
    {
        static_cast<Builder*>(user)->guard([&](Builder& b) { b.m_text.append(s, static_cast<size_t>(len)); });
    }
    // Text before the section becomes its own node first; text then waits for EndCdata.
    static void StartCdata(void* user)
    {
        static_cast<Builder*>(user)->guard([](Builder& b) {
            b.flushText();
            b.m_inCdata = true;
        });
    }
    static void EndCdata(void* user)
    {
        static_cast<Builder*>(user)->guard([](Builder& b) {
            b.m_inCdata = false;
            // Made even when empty or blank, since only flushText tests for white space.
            b.append(new wxXmlNode(wxXML_CDATA_SECTION_NODE, wxS("cdata"), FromUtf8(b.m_text.c_str())));
            b.m_text.clear();
        });
    }

private:
    // An open element and its last child, so a new child is linked after it without walking the
    // list.
    struct Open
    {
        wxXmlNode* node;
        wxXmlNode* last;   // its last child so far
    };

    // No exception may cross expat's C frames: a failure stops the parser.
    template <class F>
    void guard(F&& f)
    {
        if (m_failed)
            return;
        try
        {
            f(*this);
        }
        catch (...)
        {
            m_failed = true;
            XML_StopParser(m_parser, XML_FALSE);
        }
    }

    void start(const XML_Char* name, const XML_Char** atts)
    {
        // Pending text is flushed first so it precedes this element among the parent's children.
        flushText();
        auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, FromUtf8(name));
        // The first element becomes the root, held by m_root; each later one goes under the
        // innermost open element, whose node deletes it with the tree.
        if (m_open.empty())
            m_root.reset(node);
        else
            append(node);
        m_open.push_back({node, nullptr});
        wxXmlAttribute* last = nullptr;
        for (const XML_Char** a = atts; *a; a += 2)
        {
            auto* attr = new wxXmlAttribute(FromUtf8(a[0]), FromUtf8(a[1]));
            if (last)
                last->SetNext(attr);
            else
                node->SetAttributes(attr);
            last = attr;
        }
    }

    void end()
    {
        // Flushed before the pop so trailing text becomes the closing element's last child.
        flushText();
        m_open.pop_back();
    }

    // The text since the last mark, as one node unless it is white space alone.
    void flushText()
    {
        if (m_inCdata || m_text.empty())
            return;
        if (!XmlReply::IsBlank(m_text) && !m_open.empty())
            append(new wxXmlNode(wxXML_TEXT_NODE, wxS("text"), FromUtf8(m_text.c_str())));
        m_text.clear();
    }

    void append(wxXmlNode* node)
    {
        if (m_open.empty())
        {
            delete node; // outside the root element: nothing to keep
            return;
        }
        Open& parent = m_open.back();
        node->SetParent(parent.node);
        if (parent.last)
            parent.last->SetNext(node);
        else
            parent.node->SetChildren(node);
        parent.last = node;
    }

    XML_Parser m_parser;
    std::unique_ptr<wxXmlNode> m_root;
    std::vector<Open> m_open;
    std::string m_text;
    bool m_inCdata = false;
    bool m_failed = false;
};

} // namespace

namespace XmlReply
{

// Only space, tab, carriage return and line feed count; an empty string finds nothing and is
// blank.
bool IsBlank(const std::string& bytes)
{
    return bytes.find_first_not_of(" \t\r\n") == std::string::npos;
}

bool Check(const std::string& bytes, wxString* reason, const Bounds* bounds)
{
    if (IsBlank(bytes))
    {
        SetReason(reason, LookupReason::Empty);
        return false;
    }
    Limits limits;
    Parser p = NewParser(&limits);
    if (!p)
        return false;
    // Set before parsing: every handler that stops the parser goes through this pointer.
    limits.parser = p.get();
    limits.bounds = bounds;
    if (bounds)
        limits.named.assign(bounds->counted.size(), 0);
    XML_SetElementHandler(p.get(), Limits::Start, Limits::End);
    XML_SetStartDoctypeDeclHandler(p.get(), Limits::StartDoctype);
    const bool parsed = RunParser(p.get(), bytes);
    // The flags are read before the parse result because each of them also makes `parsed` false.
    if (limits.doctype)
        SetReason(reason, wxS("the reply declares a document type"));
    else if (limits.tooDeep)
        SetReason(reason, wxString::Format(wxS("the reply nests elements deeper than %d levels"), MaxDepth));
    else if (limits.tooManyElements)
        SetReason(reason, wxString::Format(wxS("the reply has more than %d elements"), MaxElements));
    else if (limits.tooManyNamed)
        SetReason(reason, wxString::Format(wxS("the reply has more than %d elements \"%s\""),
                                           limits.tooManyNamed->most, wxString::FromUTF8(limits.tooManyNamed->name)));
    else if (limits.tooManyAttributes)
        SetReason(reason, wxString::Format(wxS("an element of the reply has more than %d attributes"), MaxAttributes));
    else if (limits.tooManyInAll)
        SetReason(reason, wxString::Format(wxS("the reply has more than %d attributes"), bounds->attributes));
    else if (!parsed)
        SetReason(reason, wxString::Format(wxS("the reply is not well-formed XML (line %lu: %s)"),
                                           static_cast<unsigned long>(XML_GetCurrentLineNumber(p.get())),
                                           wxString::FromUTF8(XML_ErrorString(XML_GetErrorCode(p.get())))));
    else
        return true;
    return false;
}

bool Load(const std::string& bytes, wxXmlDocument& doc, wxString* reason)
{
    if (!Check(bytes, reason))
        return false;
    Parser p = NewParser(nullptr);
    if (!p)
        return false;
    Builder builder(p.get());
    XML_SetUserData(p.get(), &builder);
    XML_SetElementHandler(p.get(), Builder::Start, Builder::End);
    XML_SetCharacterDataHandler(p.get(), Builder::Text);
    XML_SetCdataSectionHandler(p.get(), Builder::StartCdata, Builder::EndCdata);
    const bool parsed = RunParser(p.get(), bytes);
    std::unique_ptr<wxXmlNode> root = builder.takeRoot();
    // A parse error, an exception thrown in a handler and a missing root share one reason.
    if (!parsed || builder.failed() || !root)
    {
        SetReason(reason, wxS("the reply could not be read"));
        return false;
    }
    // `doc` is reset only once the new tree is ready; SetRoot takes ownership of the released
    // root.
    doc = wxXmlDocument();
    doc.SetRoot(root.release());
    return true;
}

} // namespace XmlReply
