#include <gtest/gtest.h>

#include "../grid/TempSettings.h"
#include "lookup/HttpClient.h"
#include "lookup/LookupSettings.h"

TEST(ServerAddress, OnlyHttpOrHttpsWithAHostIsSet)
{
    struct Case
    {
        const char* text;
        const char* url;   // "" when not set
    };
    const Case cases[] = {
        {"http://gnudb.example", "http://gnudb.example:80"},
        {"https://gnudb.example", "https://gnudb.example:443"},
        {"  HTTPS://Host-1.example:8443/ ", "https://Host-1.example:8443"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://[::1]:8443", "https://[::1]:8443"},
        {"http://[::1]", "http://[::1]:80"},
        {"", ""},
        {"gnudb.example", ""},
        {"ftp://gnudb.example", ""},
        {"file:///etc/passwd", ""},
        {"http://", ""},
        {"http:///path", ""},
        {"http://host/path", ""},
        {"http://user@host", ""},
        {"http://host:0", ""},
        {"http://host:65536", ""},
        {"http://host:", ""},
        {"http://host:8o", ""},
        {"http://ho st", ""},
        {"http://host?x=1", ""},
        {"http://[::1", ""},
        {"http://[]", ""},
        {"http://[::1]x", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const ServerAddress a = ServerAddress::Parse(wxString::FromUTF8(c.text));
        EXPECT_EQ(wxString::FromUTF8(c.url), a.url());
        EXPECT_EQ(*c.url != '\0', a.isSet());
    }
    const ServerAddress a = ServerAddress::Parse(wxS("https://h.example:8443"));
    EXPECT_TRUE(a.isHttps());
    EXPECT_EQ(wxS("h.example"), a.host());
    EXPECT_EQ(8443, a.port());
}

TEST(LookupSettings, TheCaFileComesFromTheSettings)
{
    TempSettings settings;
    EXPECT_EQ(wxS(""), LookupSettings::Read(ConfigEx::Get()).caFile);
    ConfigEx::Get().writeString(wxS("/Lookup/caFile"), wxS("/etc/lumivox/ca.pem"));
    const LookupSettings s = LookupSettings::Read(ConfigEx::Get());
    EXPECT_EQ(wxS("/etc/lumivox/ca.pem"), s.caFile);
    const HttpOptions o = s.httpOptions();
    EXPECT_EQ(wxS("/etc/lumivox/ca.pem"), o.caFile);
    EXPECT_EQ(60, o.timeoutSeconds);
    EXPECT_EQ(size_t(0x80000), o.maxTextChars);
    EXPECT_EQ(size_t(0x80000), o.maxImageBytes);
}
