/*
 * Checks which id and name AppIdentity::ofWindow gives for windows on a live X server. Each test
 * makes bare windows, puts properties on them and compares the answer with desktop entries written
 * to a scratch folder beforehand. The cases run from the strongest hint to the weakest: toolkit
 * ids, the window class, the process id, then nothing at all. The last test ties a window's id to
 * the one AppIdentity::entries offers for the same application.
 */
#include "Platform/Desktop/X11AppIdentity.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <algorithm>

using AppIdentity::DesktopEntries;
using AppIdentity::Identity;

namespace {

// Windows on the test's X server carrying what toolkits put on theirs.
class X11AppIdentityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "no X server: run under scripts/with-test-services";
        TestSupport::writeFile(m_dir.file("apps/org.gnome.TextEditor.desktop"),
                               "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=te\n");
        TestSupport::writeFile(m_dir.file("apps/chromium.desktop"),
                               "[Desktop Entry]\nType=Application\nName=Chromium\n"
                               "Exec=/usr/bin/chromium\nStartupWMClass=Chromium-browser\n");
        // Loaded once both files are on disk; a test that writes another entry builds a set of its
        // own, as the last one does.
        m_entries = DesktopEntries::fromFolders({m_dir.file("apps")});
    }
    void TearDown() override
    {
        // TearDown runs even after the assertion in SetUp has failed, and then there is no display
        // to close.
        if (m_display)
            XCloseDisplay(m_display);
    }

    // The window is never mapped, as properties can be set and read without it. Closing the
    // connection destroys it.
    Window window()
    {
        return XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 10, 10, 0, 0, 0);
    }
    void setText(Window w, const char *name, const QByteArray &value)
    {
        XChangeProperty(m_display, w, XInternAtom(m_display, name, False),
                        XInternAtom(m_display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(value.constData()),
                        static_cast<int>(value.size()));
    }
    void setClass(Window w, const char *instance, const char *windowClass)
    {
        // XClassHint takes writable pointers, so the names are copied into arrays that live until
        // the call returns.
        QByteArray instanceName(instance);
        QByteArray className(windowClass);
        XClassHint hint{instanceName.data(), className.data()};
        XSetClassHint(m_display, w, &hint);
    }
    // Xlib reads format 32 data as an array of long, even where long has 64 bits; an int here
    // would be read past its end.
    void setPid(Window w, long pid)
    {
        XChangeProperty(m_display, w, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char *>(&pid), 1);
    }
    Identity of(Window w)
    {
        // Sends the buffered requests and waits until the server has handled them, so the lookup
        // meets the window in its final state.
        XSync(m_display, False);
        return AppIdentity::ofWindow(m_display, w, m_entries);
    }

    TestSupport::ScratchDir m_dir;
    DesktopEntries m_entries;
    Display *m_display = nullptr;
};

TEST_F(X11AppIdentityTest, ToolkitIdsComeBeforeTheWindowClass)
{
    const Window gtk = window();
    setText(gtk, "_GTK_APPLICATION_ID", "org.gnome.TextEditor");
    setClass(gtk, "gnome-text-editor", "Gnome-text-editor");
    EXPECT_EQ(of(gtk), (Identity{"org.gnome.TextEditor", "Text Editor"}));

    const Window kde = window();
    setText(kde, "_KDE_NET_WM_DESKTOP_FILE", "org.kde.konsole");
    EXPECT_EQ(of(kde), (Identity{"org.kde.konsole", "org.kde.konsole"}))
        << "an id with no installed entry still names the application";
}

TEST_F(X11AppIdentityTest, TheWindowClassIsMatchedToAnEntryElseTakenAsItIs)
{
    const Window browser = window();
    setClass(browser, "chromium-browser", "Chromium-browser");
    EXPECT_EQ(of(browser), (Identity{"chromium", "Chromium"}));

    const Window terminal = window();
    // No entry matches, so the second part of the class, XTerm and not xterm, becomes both id and
    // name.
    setClass(terminal, "xterm", "XTerm");
    setPid(terminal, getpid());
    EXPECT_EQ(of(terminal), (Identity{"XTerm", "XTerm"})) << "the class before the process";
}

TEST_F(X11AppIdentityTest, AWindowWithOnlyAPidIsItsProcess)
{
    const Window bare = window();
    setPid(bare, getpid());
    EXPECT_EQ(of(bare).id, QFileInfo(QCoreApplication::applicationFilePath()).fileName());

    EXPECT_EQ(of(window()), Identity{}) << "a window that tells nothing";

    const Window gone = window();
    // The requests are still buffered; the sync in of() carries them out, so the window is gone
    // before the lookup. Xlib's default error handler would exit the program on a bad window.
    setClass(gone, "xterm", "XTerm");
    XDestroyWindow(m_display, gone);
    EXPECT_EQ(of(gone), Identity{}) << "a vanished window is no error that ends the process";
    EXPECT_EQ(AppIdentity::ofWindow(m_display, 0, m_entries), Identity{});
}

} // namespace

// The id the excluded-apps row stores for a picked application is the one
// the edit watcher computes for that application's window.
TEST_F(X11AppIdentityTest, APickedApplicationsIdIsItsWindowsIdentity)
{
    TestSupport::writeFile(m_dir.file("apps/org.example.Ledger.desktop"),
                           "[Desktop Entry]\nType=Application\nName=Ledger\nName[pl]=Księgi\n"
                           "Exec=/opt/ledger/bin/ledger-app\nStartupWMClass=LedgerApp\n");
    // With "pl" the entry is offered under its Polish name, which is how it is found below.
    const QList<Identity> offered = AppIdentity::entries({m_dir.file("apps")}, "pl");
    const auto picked = std::find_if(offered.begin(), offered.end(),
                                     [](const Identity &entry) { return entry.name == "Księgi"; });
    ASSERT_NE(picked, offered.end());

    const Window ledger = window();
    setClass(ledger, "ledger-app", "LedgerApp");
    // Only the ids are compared, since fromFolders is given no language and the names may differ.
    EXPECT_EQ(
        AppIdentity::ofWindow(m_display, ledger, DesktopEntries::fromFolders({m_dir.file("apps")}))
            .id,
        picked->id);
    XDestroyWindow(m_display, ledger);
}
