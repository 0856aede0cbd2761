/*
 * Tests how ServerAddress parses and names freedb server addresses, and how LookupSettings reads
 * its values from the configuration. Each test opens a TempSettings and writes keys through
 * ConfigEx. It then calls reopen before calling LookupSettings::Read again, and checks the
 * defaults and overrides, the HTTP options derived from the settings, and the length bound on the
 * store's keys.
 */
#include <gtest/gtest.h>

#include "TempSettings.h"
#include "lookup/HttpClient.h"
#include "lookup/LookupSettings.h"

#include <utility>

TEST(ServerAddress, OnlyHttpOrHttpsWithAHostIsSet)
{
    struct Case
    {
        const char* text;
        const char* url;   // "" when not set
    };
    // Accepted forms are normalized: the scheme is lowercased, the scheme's default port (80 or
    // 443) is made explicit, surrounding spaces and a trailing slash are dropped, and a bracketed
    // IPv6 host is kept. Empty text, a missing or foreign scheme, an empty host, a path, user
    // info, a port of 0 or above 65535, an empty or non-digit port, spaces, a query and malformed
    // brackets are all rejected.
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
        // isSet holds exactly when the expected URL is non-empty.
        EXPECT_EQ(*c.url != '\0', a.isSet());
    }
    const ServerAddress a = ServerAddress::Parse(wxS("https://h.example:8443"));
    EXPECT_TRUE(a.isHttps());
    EXPECT_EQ(wxS("h.example"), a.host());
    EXPECT_EQ(8443, a.port());
}

TEST(ServerAddress, TheNameShowsThePortWhenItIsNotTheSchemes)
{
    // The port is dropped only when it is the scheme's own default, so http on 443 keeps it; text
    // that does not parse gives an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"https://gnudb.gnudb.org", "gnudb.gnudb.org"},
        {"http://freedb.example:80/", "freedb.example"},
        {"http://freedb.example:443", "freedb.example:443"},
        {"https://freedb.example:80", "freedb.example:80"},
        {"http://[::1]:8080", "[::1]:8080"},
        {"gnudb.gnudb.org", ""},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(wxString::FromUTF8(name), ServerAddress::Parse(wxString::FromUTF8(text)).name()) << text;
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
    // These limits come from httpOptions itself and do not depend on caFile.
    EXPECT_EQ(60, o.timeoutSeconds);
    EXPECT_EQ(size_t(0x80000), o.maxTextChars);
    EXPECT_EQ(size_t(0x80000), o.maxImageBytes);
}

TEST(LookupSettings, TheFreedbServersAndHello)
{
    TempSettings settings;
    LookupSettings s = LookupSettings::Read(ConfigEx::Get());
    EXPECT_EQ(wxS("https://gnudb.gnudb.org"), s.freedbServer);
    EXPECT_EQ(wxS("http://freedb.dbpoweramp.com"), s.freedbAltServer);
    EXPECT_EQ(wxS("user"), s.helloUser);
    EXPECT_EQ(wxS("localhost"), s.helloHost);

    ConfigEx& c = ConfigEx::Get();
    c.writeString(wxS("/Lookup/freedb/server"), wxS("http://cddb.example:8880"));
    // An empty altServer is taken as empty, while an empty helloHost falls back to "localhost", as
    // checked below.
    c.writeString(wxS("/Lookup/freedb/altServer"), wxS(""));
    c.writeString(wxS("/Lookup/freedb/helloUser"), wxS("jane"));
    c.writeString(wxS("/Lookup/freedb/helloHost"), wxS(""));
    settings.reopen();
    s = LookupSettings::Read(ConfigEx::Get());
    EXPECT_EQ(wxS("http://cddb.example:8880"), s.freedbServer);
    EXPECT_EQ(wxS(""), s.freedbAltServer);
    EXPECT_EQ(wxS("jane"), s.helloUser);
    EXPECT_EQ(wxS("localhost"), s.helloHost);
}

TEST(LookupSettings, TheMusicBrainzServerAndTheCoverServicesOffByDefault)
{
    TempSettings settings;
    LookupSettings s = LookupSettings::Read(ConfigEx::Get());
    EXPECT_EQ(wxS("https://musicbrainz.org"), s.musicBrainzServer);
    // Every store and Discogs field defaults to empty.
    for (const wxString* off : {&s.discogsServer, &s.storeServer, &s.storeAccessKey, &s.storeSecretKey,
                                &s.storeAssociateTag, &s.storeImageHosts})
        EXPECT_EQ(wxS(""), *off);

    ConfigEx& c = ConfigEx::Get();
    // Each key is paired with the member it fills, and each gets a distinct value, so a swapped
    // mapping fails the check.
    const std::pair<const wxChar*, wxString LookupSettings::*> keys[] = {
        {wxS("/Lookup/musicbrainz/server"), &LookupSettings::musicBrainzServer},
        {wxS("/Lookup/discogs/server"), &LookupSettings::discogsServer},
        {wxS("/Lookup/store/server"), &LookupSettings::storeServer},
        {wxS("/Lookup/store/accessKey"), &LookupSettings::storeAccessKey},
        {wxS("/Lookup/store/secretKey"), &LookupSettings::storeSecretKey},
        {wxS("/Lookup/store/associateTag"), &LookupSettings::storeAssociateTag},
        {wxS("/Lookup/store/imageHosts"), &LookupSettings::storeImageHosts},
    };
    for (const auto& [key, member] : keys)
        c.writeString(key, wxString(key) + wxS("=value"));
    settings.reopen();
    s = LookupSettings::Read(ConfigEx::Get());
    for (const auto& [key, member] : keys)
        EXPECT_EQ(wxString(key) + wxS("=value"), s.*member);
}

// The store's keys keep the bound: one longer than it leaves all three out, and says so.
TEST(LookupSettings, StoreKeysLongerThanTheBoundAreNotTaken)
{
    TempSettings settings;
    ConfigEx& c = ConfigEx::Get();
    // A key exactly at MaxStoreKeyChars is accepted in full.
    const wxString bound(wxS('k'), LookupSettings::MaxStoreKeyChars);
    c.writeString(wxS("/Lookup/store/accessKey"), bound);
    c.writeString(wxS("/Lookup/store/secretKey"), wxS("secret"));
    c.writeString(wxS("/Lookup/store/associateTag"), wxS("tag-20"));
    settings.reopen();
    LookupSettings s = LookupSettings::Read(ConfigEx::Get());
    EXPECT_FALSE(s.storeKeyTooLong);
    EXPECT_EQ(bound, s.storeAccessKey);
    EXPECT_EQ(wxS("secret"), s.storeSecretKey);

    // Both one character over the bound and 1 << 20 characters set storeKeyTooLong. Both also
    // empty all three store keys, including the in-bound access key and tag.
    for (const size_t length : {LookupSettings::MaxStoreKeyChars + 1, size_t(1) << 20})
    {
        ConfigEx::Get().writeString(wxS("/Lookup/store/secretKey"), wxString(wxS('s'), length));
        settings.reopen();
        s = LookupSettings::Read(ConfigEx::Get());
        EXPECT_TRUE(s.storeKeyTooLong) << length;
        for (const wxString* key : {&s.storeAccessKey, &s.storeSecretKey, &s.storeAssociateTag})
            EXPECT_TRUE(key->empty()) << length;
    }
}
