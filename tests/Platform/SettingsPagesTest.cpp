#include "Audio/SettingsPages.h"

#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using SettingsPages::Command;
using SettingsPages::Page;

// A search path holding only the named programs, each a script that writes
// its arguments to "<name>.args" beside it.
class FakeDesktop
{
public:
    explicit FakeDesktop(const QStringList &programs)
        : m_savedPath(qgetenv("PATH"))
    {
        for (const QString &program : programs) {
            const QString path = m_dir.file(program);
            // The script's own full path is written into it, so the record lands in the scratch
            // folder whatever the working directory is.
            TestSupport::writeFile(
                path, QStringLiteral("#!/bin/sh\necho \"$@\" > \"%1.args\"\n").arg(path).toUtf8());
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Replaces PATH instead of adding to it, so programs installed on the machine can't be
        // found. The scripts still run: /bin/sh is named in full and echo is built into the shell.
        qputenv("PATH", m_dir.path().toUtf8());
    }
    ~FakeDesktop() { qputenv("PATH", m_savedPath); }

    QString program(const QString &name) const { return m_dir.file(name); }
    QString argumentsSeenBy(const QString &name) const
    {
        // echo ends its line with a newline; trimmed() drops it so that the result compares equal
        // to the bare arguments.
        return QString::fromUtf8(TestSupport::readFile(program(name) + ".args")).trimmed();
    }

private:
    TestSupport::ScratchDir m_dir;
    QByteArray m_savedPath;
};

} // namespace

TEST(SettingsPagesTest, PicksTheFirstInstalledDesktopsPage)
{
    struct Case
    {
        QStringList installed;
        Page page;
        // No value means that none of the installed programs has the page.
        std::optional<std::pair<QString, QStringList>> expected;
    } cases[] = {
        {{"gnome-control-center", "systemsettings"},
         Page::accessibility,
         std::pair{QString("gnome-control-center"), QStringList{"universal-access"}}},
        {{"systemsettings"},
         Page::accessibility,
         std::pair{QString("systemsettings"), QStringList{"kcm_access"}}},
        {{"xfce4-accessibility-settings", "pavucontrol"},
         Page::accessibility,
         std::pair{QString("xfce4-accessibility-settings"), QStringList{}}},
        {{"xfce4-accessibility-settings", "pavucontrol"},
         Page::soundInput,
         std::pair{QString("pavucontrol"), QStringList{"--tab=4"}}},
        {{"gnome-control-center"},
         Page::soundInput,
         std::pair{QString("gnome-control-center"), QStringList{"sound"}}},
        // The record streams' page, where the monitors are chosen.
        {{"gnome-control-center", "pavucontrol"},
         Page::soundRecording,
         std::pair{QString("pavucontrol"), QStringList{"--tab=2"}}},
        {{"systemsettings"},
         Page::soundRecording,
         std::pair{QString("systemsettings"), QStringList{"kcm_pulseaudio"}}},
        {{"pavucontrol"}, Page::accessibility, std::nullopt},
        {{}, Page::soundInput, std::nullopt},
    };
    for (const Case &c : cases) {
        // Lives for one pass only, so PATH is back to the real one before the next case saves it.
        const FakeDesktop desktop(c.installed);
        const std::optional<Command> found = SettingsPages::command(c.page);
        const std::string label = c.installed.join(',').toStdString();
        if (!c.expected) {
            EXPECT_EQ(found, std::nullopt) << label;
            EXPECT_FALSE(SettingsPages::open(c.page)) << label;
            continue;
        }
        // An assertion that stops the test, because `found` is dereferenced below.
        ASSERT_TRUE(found) << label;
        // The full path in the scratch folder is expected, not the bare program name.
        EXPECT_EQ(found->program, desktop.program(c.expected->first)) << label;
        EXPECT_EQ(found->arguments, c.expected->second) << label;
    }
}

TEST(SettingsPagesTest, OpeningStartsTheProgramOnThePage)
{
    const FakeDesktop desktop({QStringLiteral("gnome-control-center")});
    ASSERT_TRUE(SettingsPages::open(Page::accessibility));
    // The script writes its record in a process of its own, possibly after open() has returned, so
    // the test polls.
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        return desktop.argumentsSeenBy(QStringLiteral("gnome-control-center")) ==
               QStringLiteral("universal-access");
    }));
}
