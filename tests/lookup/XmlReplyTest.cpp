/*
 * Tests XmlReply's two entry points, Check and Load, against the limits a reply must keep: not
 * empty, at most 256 levels of nesting, at most 64 attributes per element, at most 250,000
 * elements, well-formed, and no document type. Each table case runs through Check, which reports
 * the reason as text, and through Load, which must agree on acceptance. A second test checks the
 * tree Load builds for the parsers. Attribute order is kept, only elements sit between elements,
 * and text, CDATA and references read as content. A refused reply leaves the earlier document in
 * place.
 */
#include <gtest/gtest.h>

#include "lookup/XmlReply.h"

#include <wx/xml/xml.h>

namespace
{

// Concatenates piece count times; a count of 0 or less gives an empty string.
std::string Repeat(const std::string& piece, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += piece;
    return s;
}

// depth opening tags, then depth closing tags, so Nested(2) is <a><a></a></a>, two levels deep.
std::string Nested(int depth)
{
    return Repeat("<a>", depth) + Repeat("</a>", depth);
}

// One empty element r with count attributes named a0, a1 and so on, each set to its own index;
// WithAttributes(2) gives <r a0="0" a1="1"/>.
std::string WithAttributes(int count)
{
    std::string s = "<r";
    for (int i = 0; i < count; ++i)
        s += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return s + "/>";
}

// Entity b expands to ten copies of the ten-character a, so 100 characters would sit between x and
// y. The reply must be refused for its document type before any expansion.
const char* const Laughs = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">"
                           "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><r>x&b;y</r>";

// Entities in attribute values, which expat expands whatever its handlers.
std::string LaughsInAttributes()
{
    // Each level from l1 to l9 repeats the one below ten times, so l9 would expand to ten to the
    // ninth copies of lol.
    std::string s = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY l0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i)
        s += "<!ENTITY l" + std::to_string(i) + " \"" + Repeat("&l" + std::to_string(i - 1) + ";", 10) + "\">\n";
    return s + "]>\n<r a=\"&l9;\"/>\n";
}

} // namespace

TEST(XmlReply, TheLimitsOfAReply)
{
    struct Case
    {
        const char* name;
        std::string reply;
        const char* reason;   // null: accepted
    };
    // Each limit is tested at its edge and one past it. In the element cases the root r counts
    // too: r with 249,999 children is 250,000 elements, and one more child makes 250,001.
    const Case cases[] = {
        {"empty", "", "the reply is empty"},
        {"white space", " \r\n\t ", "the reply is empty"},
        {"256 levels", Nested(256), nullptr},
        {"257 levels", Nested(257), "the reply nests elements deeper than 256 levels"},
        // Refused as it is read: nothing of it is built.
        {"100,000 levels, never closed", Repeat("<a>", 100000), "the reply nests elements deeper than 256 levels"},
        {"64 attributes", WithAttributes(64), nullptr},
        {"65 attributes", WithAttributes(65), "an element of the reply has more than 64 attributes"},
        {"100,000 attributes", WithAttributes(100000), "an element of the reply has more than 64 attributes"},
        {"not closed", "<r><a></r>", "the reply is not well-formed XML (line 1: mismatched tag)"},
        {"two roots", "<r/><r/>", "the reply is not well-formed XML (line 1: junk after document element)"},
        {"an encoding expat does not know", "<?xml version=\"1.0\" encoding=\"x-unknown\"?><r/>",
         "the reply is not well-formed XML (line 1: unknown encoding)"},
        // No service sends one: its entities are never read.
        {"a document type", Laughs, "the reply declares a document type"},
        {"entities in an attribute", LaughsInAttributes(), "the reply declares a document type"},
        {"a document type alone", "<!DOCTYPE r><r/>", "the reply declares a document type"},
        {"a byte-order mark", "\xef\xbb\xbf<r/>", nullptr},
        {"250,000 elements", "<r>" + Repeat("<a/>", 249999) + "</r>", nullptr},
        {"one more", "<r>" + Repeat("<a/>", 250000) + "</r>", "the reply has more than 250000 elements"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Seeded so the test sees that a success leaves the reason untouched and a refusal
        // overwrites it.
        wxString reason = wxS("before");
        EXPECT_EQ(c.reason == nullptr, XmlReply::Check(c.reply, &reason));
        // On acceptance the expected text is the seed itself.
        EXPECT_EQ(wxString::FromUTF8(c.reason ? c.reason : "before"), reason);
        // A fresh document each round, and Load must accept exactly the replies Check accepts.
        wxXmlDocument doc;
        EXPECT_EQ(c.reason == nullptr, XmlReply::Load(c.reply, doc));
    }
}

TEST(XmlReply, TheTreeAsTheParsersReadIt)
{
    // Mixes a prolog comment, attributes out of name order, a UTF-8 é, a comment inside text, an
    // empty element, CDATA, and entity and character references.
    const std::string reply = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a comment -->\n"
                              "<resp stat=\"ok\" b=\"2\" a=\"1\">\n  <release id=\"7\">Caf\xc3\xa9 &amp;\nmore"
                              "<!-- inside -->!</release>\n  <empty/>\n  <data><![CDATA[<not> &an element]]>"
                              "</data>\n  <ref>x&amp;y&#x41;&lt;</ref>\n</resp>\n";
    wxXmlDocument doc;
    ASSERT_TRUE(XmlReply::Load(reply, doc));
    const wxXmlNode* root = doc.GetRoot();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(wxS("resp"), root->GetName());
    std::vector<wxString> attributes;
    for (const wxXmlAttribute* a = root->GetAttributes(); a; a = a->GetNext())
        attributes.push_back(a->GetName() + wxS("=") + a->GetValue());
    // Attributes keep document order, not name order.
    EXPECT_EQ((std::vector<wxString>{wxS("stat=ok"), wxS("b=2"), wxS("a=1")}), attributes);

    // Element children only: the white space between them is left out.
    std::vector<wxString> names;
    for (const wxXmlNode* n = root->GetChildren(); n; n = n->GetNext())
    {
        // Each child is an element whose parent link points back at the root.
        EXPECT_EQ(wxXML_ELEMENT_NODE, n->GetType());
        EXPECT_EQ(root, n->GetParent());
        names.push_back(n->GetName());
    }
    EXPECT_EQ((std::vector<wxString>{wxS("release"), wxS("empty"), wxS("data"), wxS("ref")}), names);

    const wxXmlNode* release = root->GetChildren();
    EXPECT_EQ(wxS("7"), release->GetAttribute(wxS("id")));
    // The &amp; reference becomes &, the newline stays, and the inner comment drops out of the
    // content.
    EXPECT_EQ(wxString::FromUTF8("Caf\xc3\xa9 &\nmore!"), release->GetNodeContent());
    // <empty/> has no child node at all, not even empty text.
    EXPECT_EQ(nullptr, release->GetNext()->GetChildren());
    const wxXmlNode* data = release->GetNext()->GetNext();
    ASSERT_NE(nullptr, data->GetChildren());
    // CDATA stays a CDATA node, and its markup-like text is left as it is.
    EXPECT_EQ(wxXML_CDATA_SECTION_NODE, data->GetChildren()->GetType());
    EXPECT_EQ(wxS("<not> &an element"), data->GetNodeContent());
    // &amp;, &#x41; and &lt; read as &, A and <.
    EXPECT_EQ(wxS("x&yA<"), data->GetNext()->GetNodeContent());

    // A refusal leaves the document as it was.
    EXPECT_FALSE(XmlReply::Load(Nested(300), doc));
    // Nested(300) passes the 256-level limit, so the earlier resp tree must still be there.
    EXPECT_EQ(wxS("resp"), doc.GetRoot()->GetName());
    // A new document replaces the old one whole.
    ASSERT_TRUE(XmlReply::Load("<other/>", doc));
    EXPECT_EQ(wxS("other"), doc.GetRoot()->GetName());
    // The new root has no sibling left over from the old tree.
    EXPECT_EQ(nullptr, doc.GetRoot()->GetNext());
}
