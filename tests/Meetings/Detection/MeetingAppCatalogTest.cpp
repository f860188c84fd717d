/*
 * Checks the table that maps application identifiers to meeting apps, and the test for window
 * titles that suggest a call. One parameterised test covers the lookups, with both macOS-style
 * bundle ids and Linux names; the remaining tests cover browser window owners, equality of apps
 * and titles.
 */
#include "Meetings/Detection/MeetingAppCatalog.h"

#include <gtest/gtest.h>

namespace {

struct LookupCase
{
    const char *id;
    // Empty: no entry.
    const char *app;
    // True for the application itself, false for its helpers and for identifiers without an entry.
    bool isMain;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// LookupCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LookupCase &c, std::ostream *out)
{
    *out << '"' << c.id << '"';
}

class CatalogLookup : public testing::TestWithParam<LookupCase>
{};

TEST_P(CatalogLookup, FindsTheRowAndTellsTheApplicationFromItsHelpers)
{
    const LookupCase c = GetParam();
    const MeetingAppCatalog::Entry *entry = MeetingAppCatalog::entry(QString::fromUtf8(c.id));
    if (QByteArray(c.app).isEmpty()) {
        EXPECT_EQ(entry, nullptr);
    } else {
        // A fatal check, because the next line dereferences the pointer.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->app.name, QString::fromUtf8(c.app));
    }
    EXPECT_EQ(MeetingAppCatalog::isMainApp(QString::fromUtf8(c.id)), c.isMain);
}

// The near misses matter most: "us.zoom.xos.Hotkey" extends a known id after a dot and counts as a
// helper, while "zoomer" and "com.google.chromecast" merely begin with the same letters and must
// find nothing.
INSTANTIATE_TEST_SUITE_P(
    Identifiers, CatalogLookup,
    testing::Values(
        LookupCase{"US.ZOOM.XOS", "Zoom", true}, LookupCase{"us.zoom.xos", "Zoom", true},
        LookupCase{"us.zoom.xos.Hotkey", "Zoom", false}, LookupCase{"us.zoom", "", false},
        LookupCase{"com.microsoft.teams2", "Teams", true},
        LookupCase{"com.microsoft.teams2.helper", "Teams", false},
        LookupCase{"Cisco-Systems.Spark", "Webex", true},
        LookupCase{"com.apple.WebKit.GPU", "Safari", false},
        LookupCase{"com.apple.WebKit", "Safari", false},
        LookupCase{"COM.APPLE.SAFARI", "Safari", true},
        LookupCase{"com.google.chromecast", "", false}, LookupCase{"", "", false},
        // Linux identities: executables, desktop entries, Flatpak ids.
        LookupCase{"zoom", "Zoom", true}, LookupCase{"us.zoom.Zoom", "Zoom", true},
        LookupCase{"zoomer", "", false}, LookupCase{"chrome", "Chrome", true},
        LookupCase{"google-chrome", "Chrome", true}, LookupCase{"chromium", "Chrome", true},
        LookupCase{"firefox", "Firefox", true}, LookupCase{"firefox-esr", "Firefox", true},
        LookupCase{"org.mozilla.firefox", "Firefox", true}),
    [](const testing::TestParamInfo<LookupCase> &info) {
        // Test names may hold only letters, digits and underscores and must be unique, hence the
        // index: "google-chrome" becomes google_chrome_16 and the empty id empty_11.
        std::string name;
        for (const char *p = info.param.id; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return (name.empty() ? std::string("empty") : name) + "_" + std::to_string(info.index);
    });

TEST(MeetingAppCatalog, BrowsersNameTheOwnerOfTheirWindows)
{
    const MeetingAppCatalog::Entry *safari =
        MeetingAppCatalog::entry(QStringLiteral("com.apple.WebKit.GPU"));
    ASSERT_NE(safari, nullptr);
    // The entry was found through a helper's id, yet it names the main application, under which
    // the browser's windows are looked up.
    EXPECT_EQ(safari->windowOwner, QStringLiteral("com.apple.Safari"));
    EXPECT_TRUE(safari->app.isBrowser);
    const MeetingAppCatalog::Entry *zoom = MeetingAppCatalog::entry(QStringLiteral("zoom"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_FALSE(zoom->windowOwner.has_value());
    // Pins the size of the table, so adding or removing a row means changing this number too.
    EXPECT_EQ(MeetingAppCatalog::entries().size(), 14u);
}

TEST(MeetingAppCatalog, AppsDifferByBrowserFlag)
{
    EXPECT_NE((MeetingApp{QStringLiteral("Zoom"), false}),
              (MeetingApp{QStringLiteral("Zoom"), true}));
}

TEST(MeetingAppCatalog, CallTitlesAreSubstringsIgnoringCase)
{
    // A match inside a longer word is enough: "Zoomed in" counts through "zoom".
    for (const char *title : {"Weekly sync - meet", "TEAMS chat", "Meeting agenda", "Zoomed in"}) {
        SCOPED_TRACE(title);
        EXPECT_TRUE(MeetingAppCatalog::isCallTitle(QString::fromUtf8(title)));
    }
    for (const char *title : {"Inbox (3)", ""}) {
        SCOPED_TRACE(title);
        EXPECT_FALSE(MeetingAppCatalog::isCallTitle(QString::fromUtf8(title)));
    }
}

} // namespace
