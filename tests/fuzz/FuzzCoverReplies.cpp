// A reply of a cover service as HttpClient::getXml reads it (XmlReply::Load), then
// through the Discogs release parser and the store's reply parser; nothing is fetched.
#include <cstdint>
#include <string>
#include <wx/xml/xml.h>

#include "FuzzSupport.h"
#include "lookup/AmazonCoverLookup.h"
#include "lookup/DiscogsCoverLookup.h"
#include "lookup/XmlReply.h"

namespace
{
void Touch(const CoverLookup& lookup)
{
    for (size_t i = 0; i < lookup.urls().size(); ++i)
        (void)(lookup.urls()[i] + lookup.types()[i]);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    wxXmlDocument doc;
    if (!XmlReply::Load(std::string(reinterpret_cast<const char*>(data), size), doc))
        return 0;
    DiscogsCoverLookup discogs{wxString(), HttpOptions()};
    if (discogs.parseRelease(doc))
        Touch(discogs);
    AmazonCoverLookup store(LookupSettings(), HttpOptions(), [] { return std::time_t(0); });
    if (store.parseReply(doc))
        Touch(store);
    return 0;
}
