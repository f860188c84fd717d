/*
 * Checks how a process, window class or executable path is turned into an application's id and
 * name. The fixture writes desktop entries into a user and a system folder and reads them once
 * into m_entries. Its tests ask those entries directly or hand them, with a folder of made-up
 * processes, to the process lookup. The list test writes folders of its own, because translation
 * and sort order are its subject.
 */
#include "Output/AppIdentity.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using AppIdentity::DesktopEntries;
using AppIdentity::Identity;
using TestSupport::ScratchDir;
using TestSupport::writeFile;

namespace {

// The action group at the end has its own Name and Exec, so a reader that ran on past the main
// group would pick up "Other" and /bin/other. The extra text lands in the main group and must end
// in a newline, or the next group header would be glued to it.
QByteArray entry(const QByteArray &name, const QByteArray &exec, const QByteArray &extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name +
           "\nName[pl]=Zlokalizowana\nExec=" + exec + "\n" + extra +
           "[Desktop Action New]\nName=Other\nExec=/bin/other\n";
}

// Two application folders as $XDG_DATA_HOME and $XDG_DATA_DIRS lay them out,
// and a /proc of made-up processes beside them.
class AppIdentityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The same id is written to both folders with different names, so a lookup shows which
        // folder won.
        writeFile(user("us.zoom.Zoom.desktop"), entry("Zoom", "/usr/bin/zoom %U"));
        writeFile(system("us.zoom.Zoom.desktop"), entry("Old Zoom", "/usr/bin/zoom"));
        writeFile(system("org.mozilla.firefox.desktop"),
                  entry("Firefox", "/usr/bin/flatpak run --command=firefox org.mozilla.firefox"));
        // The subfolder becomes part of the id, joined with a dash: kde/org.kde.konsole.desktop is
        // looked up as kde-org.kde.konsole.
        writeFile(system("kde/org.kde.konsole.desktop"), entry("Konsole", "konsole"));
        writeFile(system("chromium.desktop"),
                  entry("Chromium", "env GDK_BACKEND=x11 \"/usr/bin/chromium\" %U",
                        "StartupWMClass=Chromium-browser\n"));
        writeFile(system("tool.desktop"), entry("Tool", "python3 /opt/tool/tool.py"));
        writeFile(system("gone.desktop"), entry("Gone", "/usr/bin/gone", "Hidden=true\n"));
        writeFile(system("link.desktop"), "[Desktop Entry]\nType=Link\nName=Link\nExec=/bin/ln\n");
        // Read last, once all the files are there. The folder order is the precedence: the user's
        // folder comes first and hides equal ids in the system's.
        m_entries = DesktopEntries::fromFolders({m_dir.file("user"), m_dir.file("system")});
    }

    QString user(const QString &file) const { return m_dir.file("user/" + file); }
    QString system(const QString &file) const { return m_dir.file("system/" + file); }
    QString proc() const { return m_dir.file("proc"); }

    // An empty exe leaves the link out, so that comm is the only name the process has. The link's
    // target need not exist, since a symbolic link may dangle and only its text is needed here.
    void fakeProcess(int pid, const QString &exe, const QByteArray &comm = "comm\n")
    {
        const QString dir = proc() + '/' + QString::number(pid);
        QDir().mkpath(dir);
        writeFile(dir + "/comm", comm);
        if (!exe.isEmpty()) {
            ASSERT_TRUE(QFile::link(exe, dir + "/exe"));
        }
    }

    Identity of(int pid) const { return AppIdentity::ofProcess(pid, m_entries, proc()); }

    ScratchDir m_dir;
    DesktopEntries m_entries;
};

TEST_F(AppIdentityTest, EntriesAreFoundByIdExecutableAndWindowClass)
{
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(m_entries.byId("us.zoom.Zoom"), (Identity{"us.zoom.Zoom", "Zoom"}))
        << "the user's folder hides the system's entry of the same id";
    EXPECT_EQ(m_entries.byId("kde-org.kde.konsole"), (Identity{"kde-org.kde.konsole", "Konsole"}));
    EXPECT_EQ(m_entries.byId("gone"), std::nullopt) << "Hidden=true deletes the entry";
    EXPECT_EQ(m_entries.byId("link"), std::nullopt) << "only applications count";

    EXPECT_EQ(m_entries.byExecutable("/usr/bin/chromium")->id, "chromium")
        << "env and quotes are not the program";
    // No entry has this path. The file name "zoom" equals that of /usr/bin/zoom in the entry's
    // Exec, and that is enough.
    EXPECT_EQ(m_entries.byExecutable("/opt/zoom/zoom")->id, "us.zoom.Zoom") << "same file name";
    EXPECT_EQ(m_entries.byExecutable("/usr/bin/python3"), std::nullopt)
        << "an interpreter is no application";
    EXPECT_EQ(m_entries.byExecutable("/bin/other"), std::nullopt) << "actions are not the entry";
    EXPECT_EQ(m_entries.byExecutable(""), std::nullopt);

    EXPECT_EQ(m_entries.byWindowClass("chromium-browser", "Chromium-browser")->id, "chromium");
    // This entry has no StartupWMClass; the class equals its id except for the case of the
    // letters.
    EXPECT_EQ(m_entries.byWindowClass("zoom", "US.ZOOM.zoom")->id, "us.zoom.Zoom");
    EXPECT_EQ(m_entries.byWindowClass("xterm", "XTerm"), std::nullopt);
}

TEST_F(AppIdentityTest, ProcessesAreNamedFlatpakFirstThenEntryThenExecutable)
{
    fakeProcess(100, "/opt/zoom/zoom");
    fakeProcess(101, "/usr/lib/firefox/firefox");
    // Both groups have a name key, and only the one under [Application] is the id. The entry of
    // that id then gives the name "Firefox".
    writeFile(proc() + "/101/root/.flatpak-info",
              "[Instance]\nname=wrong\n[Application]\nname=org.mozilla.firefox\n");
    fakeProcess(102, "/app/slack/slack");
    // With no .flatpak-info the id is cut out of the scope's name:
    // app-flatpak-com.slack.Slack-4821.scope gives com.slack.Slack. No entry has that id, so it
    // serves as the name too.
    writeFile(proc() + "/102/cgroup", "0::/user.slice/app-flatpak-com.slack.Slack-4821.scope\n");
    // Although the Tool entry runs python3, a Python process must not be taken for Tool; it keeps
    // its own file name.
    fakeProcess(103, "/usr/bin/python3.11");
    fakeProcess(104, "", "zoom-helper\n");
    // Linux adds " (deleted)" to the link's text once the running file has been removed, as an
    // update does. The suffix must go before the entry is looked up.
    fakeProcess(105, "/usr/bin/chromium (deleted)");
    fakeProcess(106, "/usr/local/bin/recorder");

    struct Case
    {
        int pid;
        Identity expected;
    };
    // Process 107 was never made and 0 is no process; both give an empty identity instead of an
    // error.
    const Case cases[] = {
        {100, {"us.zoom.Zoom", "Zoom"}},
        {101, {"org.mozilla.firefox", "Firefox"}},
        {102, {"com.slack.Slack", "com.slack.Slack"}},
        {103, {"python3.11", "python3.11"}},
        {104, {"zoom-helper", "zoom-helper"}},
        {105, {"chromium", "Chromium"}},
        {106, {"recorder", "recorder"}},
        {107, {}},
        {0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pid);
        EXPECT_EQ(of(c.pid), c.expected);
    }
}

TEST(AppIdentityOfThisProcess, IsItsExecutable)
{
    // This one reads the real /proc. With no folders there are no entries, so the executable's
    // file name is what remains as the id.
    const Identity self = AppIdentity::ofProcess(getpid(), DesktopEntries::fromFolders({}));
    EXPECT_EQ(self.id, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

} // namespace

// What the excluded-apps picker offers: the menus' applications, each id
// once, named in the interface language and ordered as its speakers would.
TEST(AppIdentityListTest, ListsTheMenusApplicationsInTheInterfaceLanguage)
{
    ScratchDir dir;
    const auto app = [](const QByteArray &names, const QByteArray &extra = {}) {
        return "[Desktop Entry]\nType=Application\n" + names + "Exec=/usr/bin/x\n" + extra;
    };
    writeFile(dir.file("user/org.example.Notes.desktop"), app("Name=Notes\nName[pl]=Notatki\n"));
    writeFile(dir.file("system/org.example.Notes.desktop"), app("Name=Old Notes\n"));
    // The list is asked for "pl" while the entry only has a name for pl_PL; that name must still
    // be found.
    writeFile(dir.file("system/zeta.desktop"), app("Name=Zeta\nName[pl_PL]=Żeta\n"));
    writeFile(dir.file("system/alpha.desktop"), app("Name=alpha\n"));
    writeFile(dir.file("system/sub/moth.desktop"), app("Name=Ćma\n"));
    // NoDisplay only takes an entry out of the list, while Hidden removes it altogether. The last
    // check of this test relies on the difference.
    writeFile(dir.file("system/helper.desktop"), app("Name=Helper\n", "NoDisplay=true\n"));
    writeFile(dir.file("system/gone.desktop"), app("Name=Gone\n", "Hidden=true\n"));
    writeFile(dir.file("system/link.desktop"), "[Desktop Entry]\nType=Link\nName=Link\n");
    const QStringList folders{dir.file("user"), dir.file("system")};

    // By code point "Ćma" would come after "Notatki".
    EXPECT_EQ(AppIdentity::entries(folders, QStringLiteral("pl")),
              (QList<Identity>{{"alpha", "alpha"},
                               {"sub-moth", "Ćma"},
                               {"org.example.Notes", "Notatki"},
                               {"zeta", "Żeta"}}));
    // English has no names of its own here, so the plain Name is used. "Ćma" still sorts as if it
    // began with a C, between "alpha" and "Notes".
    EXPECT_EQ(AppIdentity::entries(folders, QStringLiteral("en")),
              (QList<Identity>{{"alpha", "alpha"},
                               {"sub-moth", "Ćma"},
                               {"org.example.Notes", "Notes"},
                               {"zeta", "Zeta"}}));
    // The window lookups still know the entries the menus leave out.
    EXPECT_TRUE(DesktopEntries::fromFolders(folders).byId(QStringLiteral("helper")));
}
