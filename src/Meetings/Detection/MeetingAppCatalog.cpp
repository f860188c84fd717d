/*
 * Maps process identifiers to known applications and tells call titles from others. Rows are
 * lower-cased when built and identifiers when asked about, so the comparisons ignore case. Finding
 * a row accepts helper processes, while the main-application test takes exact identifiers only;
 * using both tells a helper from its application.
 */
#include "Meetings/Detection/MeetingAppCatalog.h"

namespace MeetingAppCatalog {

namespace {

// The order of `ids` matters for browsers: the first one becomes the window owner and keeps its
// case, unlike the lists used for matching. `helpers` extend the prefixes but not mainIDs, so a
// process found through them is not a main application.
Entry makeEntry(const QString &name, const QStringList &ids, bool isBrowser,
                const QStringList &helpers = {})
{
    Entry entry;
    for (const QString &id : ids)
        entry.mainIDs.append(id.toLower());
    entry.prefixes = entry.mainIDs;
    for (const QString &helper : helpers)
        entry.prefixes.append(helper.toLower());
    entry.app = MeetingApp{name, isBrowser};
    // The tabs live in the windows of the application's first identifier.
    if (isBrowser)
        entry.windowOwner = ids.first();
    return entry;
}

std::vector<Entry> buildEntries()
{
    // Per row: the bundle identifiers first, then the Linux ids: executable
    // names, desktop-entry ids and Flatpak ids.
    return {
        makeEntry(QStringLiteral("Zoom"), {"us.zoom.xos", "zoom", "us.zoom.Zoom", "zoom-client"},
                  false),
        makeEntry(QStringLiteral("Teams"),
                  {"com.microsoft.teams2", "com.microsoft.teams", "teams", "teams-for-linux",
                   "com.github.IsmaelMartinez.teams_for_linux"},
                  false),
        makeEntry(QStringLiteral("Slack"),
                  {"com.tinyspeck.slackmacgap", "slack", "com.slack.Slack"}, false),
        makeEntry(QStringLiteral("FaceTime"), {"com.apple.FaceTime"}, false),
        makeEntry(QStringLiteral("Webex"),
                  {"com.cisco.webexmeetingsapp", "Cisco-Systems.Spark", "webex", "CiscoCollabHost"},
                  false),
        makeEntry(QStringLiteral("Discord"),
                  {"com.hnc.Discord", "discord", "com.discordapp.Discord"}, false),
        makeEntry(QStringLiteral("Around"), {"co.teamport.around", "around"}, false),
        makeEntry(QStringLiteral("Tuple"), {"app.tuple.app", "tuple"}, false),
        makeEntry(QStringLiteral("Chrome"),
                  {"com.google.Chrome", "chrome", "google-chrome", "google-chrome-stable",
                   "chromium", "chromium-browser", "org.chromium.Chromium"},
                  true),
        makeEntry(QStringLiteral("Safari"), {"com.apple.Safari"}, true, {"com.apple.WebKit"}),
        makeEntry(QStringLiteral("Arc"), {"company.thebrowser.Browser"}, true),
        makeEntry(QStringLiteral("Edge"),
                  {"com.microsoft.edgemac", "msedge", "microsoft-edge", "microsoft-edge-stable",
                   "com.microsoft.Edge"},
                  true),
        makeEntry(QStringLiteral("Brave"),
                  {"com.brave.Browser", "brave", "brave-browser", "brave-browser-stable"}, true),
        makeEntry(QStringLiteral("Firefox"),
                  {"org.mozilla.firefox", "firefox", "firefox-esr", "firefox-bin"}, true),
    };
}

const QStringList &callTitleWords()
{
    static const QStringList words{QStringLiteral("Meet"), QStringLiteral("Teams"),
                                   QStringLiteral("Zoom"), QStringLiteral("Whereby"),
                                   QStringLiteral("Jitsi")};
    return words;
}

} // namespace

const std::vector<Entry> &entries()
{
    // Built on first use; a function-local static is initialised once even when threads race for
    // it. The table does not change afterwards, so the pointers entry() returns stay valid while
    // the program runs.
    static const std::vector<Entry> table = buildEntries();
    return table;
}

const Entry *entry(const QString &bundleID)
{
    const QString id = bundleID.toLower();
    if (id.isEmpty())
        return nullptr;
    // The dot keeps similar names apart: "com.google.Chrome.helper" belongs to Chrome, but
    // "zoomer" does not belong to "zoom". "com.apple.WebKit.GPU" reaches Safari through its helper
    // prefix. The first matching row wins, so row order would count if prefixes overlapped.
    for (const Entry &candidate : entries()) {
        for (const QString &prefix : candidate.prefixes) {
            if (id == prefix || (id.startsWith(prefix) && id.size() > prefix.size() &&
                                 id.at(prefix.size()) == u'.'))
                return &candidate;
        }
    }
    return nullptr;
}

// Exact match only: "com.apple.Safari" is a main application and "com.apple.WebKit" is not,
// although entry() gives the Safari row for both.
bool isMainApp(const QString &bundleID)
{
    const QString id = bundleID.toLower();
    for (const Entry &candidate : entries()) {
        if (candidate.mainIDs.contains(id))
            return true;
    }
    return false;
}

// A word counts wherever it stands in the title, also inside a longer word.
bool isCallTitle(const QString &title)
{
    for (const QString &word : callTitleWords()) {
        if (title.contains(word, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace MeetingAppCatalog
