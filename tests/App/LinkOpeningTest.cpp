/*
 * Checks what the user sees after a link is handed to an opener program: a failing or missing
 * program brings a toast whose button copies the link, a working one brings nothing. A recorder
 * takes the toasts, and a shell script plays the browser by leaving its argument in a file. Both
 * outcomes arrive after the call returns, so the test waits for the recorder or the file.
 */
#include "App/LinkOpening.h"
#include "Dictation/ToastPresenting.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

struct OfferedLinks : ToastPresenting
{
    struct Action
    {
        QString message;
        QString button;
        std::function<void()> run;
    };
    void showInfo(const QString &message) override { others.append(message); }
    void showErrorMessage(const QString &message) override { others.append(message); }
    // The lifetime is dropped, but the callback is kept so that the test can press the button by
    // calling it.
    void showAction(const QString &message, const QString &button, std::optional<double>,
                    std::function<void()> run) override
    {
        actions.append({message, button, std::move(run)});
    }
    QList<Action> actions;
    QStringList others;
};

// A link no browser takes is shown with a button that copies it; one the
// opener takes shows nothing.
TEST(LinkOpeningTest, ALinkNoBrowserOpenedIsShownToCopy)
{
    const QUrl link(QStringLiteral("https://velmora.app/klucz?źródło=1"));
    TestSupport::ScratchDir scratch;
    const QString taken = scratch.file(QStringLiteral("taken"));
    const QString browser = scratch.file(QStringLiteral("browser"));
    // The script writes to a .part file and renames it, so once the awaited file exists its
    // content is complete. arg() fills in both %1 places and leaves printf's %s alone.
    TestSupport::writeFile(
        browser, QStringLiteral("#!/bin/sh\nprintf %s \"$1\" > '%1.part' && mv '%1.part' '%1'\n")
                     .arg(taken)
                     .toUtf8());
    QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const struct
    {
        const char *name;
        QString program;
        bool offered;
    } cases[] = {
        {"the opener fails", QStringLiteral("/bin/false"), true},
        {"no opener at all", QStringLiteral("/nonexistent/xdg-open"), true},
        {"a browser took it", browser, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OfferedLinks toasts;
        LinkOpening::opener(toasts, c.program)(link);
        if (!c.offered) {
            ASSERT_TRUE(TestSupport::waitUntil([&] { return QFile::exists(taken); }, 30000));
            // The program receives the percent-encoded link, with ź as %C5%BA, while the toast and
            // the clipboard carry the readable form.
            EXPECT_EQ(TestSupport::readFile(taken), link.toString(QUrl::FullyEncoded).toUtf8());
            // Its good end comes a moment later, and must offer nothing.
            TestSupport::waitUntil([&] { return !toasts.actions.isEmpty(); }, 2000);
            EXPECT_TRUE(toasts.actions.isEmpty());
            continue;
        }
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !toasts.actions.isEmpty(); }, 30000));
        ASSERT_EQ(toasts.actions.size(), 1);
        EXPECT_EQ(toasts.actions[0].message,
                  QStringLiteral("Nie udało się otworzyć przeglądarki. Link: ") +
                      link.toDisplayString());
        EXPECT_EQ(toasts.actions[0].button, QStringLiteral("Kopiuj link"));
        // Both failing cases copy the same link, so text left by the first would let the second
        // pass without copying.
        QGuiApplication::clipboard()->clear();
        toasts.actions[0].run();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), link.toDisplayString());
        EXPECT_TRUE(toasts.others.isEmpty());
    }
}

} // namespace
