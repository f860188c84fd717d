// The design preview as a process: what it leaves on disk and the manifest's
// rows (each page's shots are rendered by the language check).

#include "App/DesignPreview/DesignPreviewData.h"
#include "App/DesignPreview/DesignPreviewRunner.h"
#include "Platform/Keychain/QtKeychainStorage.h"

#include "DesignPreviewShots.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSet>

#include <variant>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using DesignPreviewShots::PreviewHome;
using DesignPreviewShots::Shot;

// Every file below `root` with its bytes.
std::map<QString, QByteArray> snapshot(const QString &root)
{
    std::map<QString, QByteArray> files;
    // Hidden and System entries are listed too, so a dot file or a dangling link left behind would
    // show as a difference.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to `root`. A folder gets a fixed marker instead of bytes, so an empty
        // folder created by the run still changes the map.
        files[QDir(root).relativeFilePath(path)] =
            it.fileInfo().isFile() ? TestSupport::readFile(path) : QByteArray("<dir>");
    }
    return files;
}

} // namespace

// Seeds a home with user files, runs one preview straight through the binary and compares the
// folders afterwards. The run doesn't go through the shot server, so the exit and the clean-up
// that are checked belong to the process started here.
TEST(DesignPreviewProcessTest, ARunLeavesTheUsersFilesAndSecretsAsTheyWere)
{
    PreviewHome home;
    TestSupport::writeFile(home.config + QStringLiteral("/Velmora/com.velmora.app.json"),
                           R"({"dashboard.range": 7, "ui.panelSmoke": 33})");
    TestSupport::writeFile(home.data + QStringLiteral("/dictionary.json"),
                           R"({"version":1,"vocabulary":["moje"]})");
    TestSupport::writeFile(home.data + QStringLiteral("/learning.json"), R"({"version":1})");
    TestSupport::writeFile(home.data + QStringLiteral("/Velmora.store"), "not touched");
    TestSupport::writeFile(home.data + QStringLiteral("/Recordings/take.wav"), "RIFF");
    // Both copies are taken after the last seeding write and before the process starts; a later
    // write here would look like a change made by the preview.
    const auto dataBefore = snapshot(home.data);
    const QByteArray settingsBefore =
        TestSupport::readFile(home.config + QStringLiteral("/Velmora/com.velmora.app.json"));

    // The keychain part needs a session bus. Without one it is skipped, and the checks on files
    // still run.
    const bool secrets = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    QtKeychainStorage keychain(std::chrono::seconds(10));
    // The process id makes the value this run's own, so an entry left by another run can't pass
    // for it when it is read back.
    const QString userKey =
        QStringLiteral("uzytkownika-%1").arg(QCoreApplication::applicationPid());
    if (secrets) {
        ASSERT_EQ(
            keychain.write(QStringLiteral("com.velmora.app"), QStringLiteral("openrouter"), userKey)
                .status,
            SecretStatus::success);
    }

    QProcessEnvironment env = home.environment();
    env.insert(QStringLiteral("VELMORA_PREVIEW_SHOT"),
               home.scratch.file(QStringLiteral("shot.png")));
    const auto result = ProcessRunner::run(
        QStringLiteral(VELMORA_BINARY),
        {QStringLiteral("--design-preview"), QStringLiteral("main-slownik")}, env, 120000);
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();

    // Comparing the maps covers names and bytes at once: a file added, removed or rewritten makes
    // them unequal.
    EXPECT_EQ(snapshot(home.data), dataBefore) << "nothing changed or created in the data folder";
    EXPECT_EQ(TestSupport::readFile(home.config + QStringLiteral("/Velmora/com.velmora.app.json")),
              settingsBefore);
    // The sample files and audio lived in a private folder of the runtime
    // folder, gone with the run; nothing went to the temporary folder.
    EXPECT_TRUE(QDir(home.runtime)
                    .entryList({QStringLiteral("velmora-design-preview-*")}, QDir::Dirs)
                    .isEmpty());
    EXPECT_TRUE(QDir(home.temp).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_FALSE(QFile::exists(home.config + QStringLiteral("/autostart")));
    if (secrets) {
        // The user's entry has to read back unchanged under the app's own service name, while the
        // preview's suite name must hold no entry at all. Together they show that the run neither
        // overwrote the secret nor stored one of its own.
        EXPECT_EQ(
            keychain.read(QStringLiteral("com.velmora.app"), QStringLiteral("openrouter")).value,
            userKey);
        EXPECT_EQ(keychain
                      .read(QString::fromLatin1(DesignPreviewData::suiteName),
                            QStringLiteral("openrouter"))
                      .status,
                  SecretStatus::notFound);
        // Takes out the entry written above, which lives in the session's keychain and not in the
        // scratch home, so it would outlast the test.
        keychain.remove(QStringLiteral("com.velmora.app"), QStringLiteral("openrouter"));
    }
}

TEST(DesignPreviewProcessTest, ManifestCoversEveryPageAndNamesFollowTargets)
{
    // An unreadable manifest gives an empty list, and the loop over it then checks nothing. The
    // list of needed targets further down is what fails in that case.
    const QList<Shot> shots = DesignPreviewShots::manifest();
    QSet<QString> targets;
    QSet<QString> names;
    for (const Shot &shot : shots) {
        SCOPED_TRACE(shot.name.toStdString());
        targets.insert(shot.target);
        EXPECT_FALSE(names.contains(shot.name)) << "each shot has a name of its own";
        names.insert(shot.name);
        // The second dash-separated part of the target must begin the name: "main-spotkania" gives
        // "spotkania", which fits "spotkania-kalendarz-nagrywanie". The gallery's target is
        // exempt, and names beginning with "historia" may stand on any target.
        EXPECT_TRUE(shot.name.startsWith(shot.target.section(QLatin1Char('-'), 1, 1)) ||
                    shot.target == QLatin1String("glass-gallery") ||
                    shot.name.startsWith(QStringLiteral("historia")));
        // The sign must be past index 0, the same condition Shot::variables() uses. A pair without
        // it would be dropped there silently, and the shot would be drawn without its setting.
        for (const QString &pair : shot.vars)
            EXPECT_GT(pair.indexOf(QLatin1Char('=')), 0) << pair.toStdString();
        // expectRenderedOffscreen() takes the target out of this variant with std::get, which
        // throws if parse() returned its other alternative.
        EXPECT_TRUE(
            std::holds_alternative<DesignPreviewTarget>(DesignPreviewRunner::parse(shot.target)));
    }
    for (const char *needed :
         {"main-pulpit", "main-spotkania", "main-notatki", "main-historia", "main-plik",
          "main-slownik", "main-modele", "main-ustawienia", "glass-gallery"})
        EXPECT_TRUE(targets.contains(QString::fromLatin1(needed))) << needed;
}

TEST(DesignPreviewProcessTest, UnknownStagingStepEndsWith64)
{
    PreviewHome home;
    QProcessEnvironment env = home.environment();
    env.insert(QStringLiteral("VELMORA_PREVIEW_STATE"), QStringLiteral("no-such-step"));
    const auto result = ProcessRunner::run(
        QStringLiteral(VELMORA_BINARY),
        {QStringLiteral("--design-preview"), QStringLiteral("main-pulpit")}, env, 120000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 64);
    // Only the start of the message is fixed, so the list of accepted steps can grow without
    // touching this test.
    EXPECT_TRUE(result.out.startsWith(R"({"error":"unknown state no-such-step; expected one of: )"))
        << result.out.toStdString();
}

TEST(DesignPreviewProcessTest, TheCalendarSwitchShowsItsEventsWhateverTheState)
{
    // The meetings page's calendar card and its upcoming events, staged
    // with a step that is not the calendar's own.
    for (const bool calendar : {true, false}) {
        SCOPED_TRACE(calendar);
        const PreviewHome home;
        QProcessEnvironment environment = home.environment();
        const QString textsPath = home.scratch.file(QStringLiteral("texts.tsv"));
        environment.insert(QStringLiteral("VELMORA_PREVIEW_TEXTS"), textsPath);
        // Built by hand and not looked up in the manifest, so the two runs differ in the calendar
        // variable alone.
        Shot shot{QStringLiteral("spotkania-kalendarz-nagrywanie"),
                  QStringLiteral("main-spotkania"),
                  {QStringLiteral("VELMORA_PREVIEW_STATE=meetings-recording")}};
        if (calendar)
            shot.vars.append(QStringLiteral("VELMORA_PREVIEW_CALENDAR=1"));
        const auto [result, image] = DesignPreviewShots::render(shot, home, environment);
        ASSERT_TRUE(result.finished);
        ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
        QFile file(textsPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString texts = QString::fromUtf8(file.readAll());
        // Checked both ways: the event's title must be there with the switch and absent without
        // it. The second run shows that the recording step doesn't bring the event by itself.
        EXPECT_EQ(texts.contains(QStringLiteral("Przegląd sprintu")), calendar);
    }
}

// A shot the test programs render through the shot server is the picture
// the row's own process draws. The sample data is dated from the clock, so
// the server's picture must match one of two fresh ones taken around it.
TEST(DesignPreviewProcessTest, AServedShotIsThePictureOfItsOwnProcess)
{
    const QList<Shot> rows = DesignPreviewShots::manifest();
    for (const char *name : {"pulpit-banery", "notatki-usun", "modele"}) {
        SCOPED_TRACE(name);
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const Shot &shot) { return shot.name == name; });
        // Has to stop the test here, because `fresh` and the calls below dereference `row`. The
        // iterator points into `rows`, which therefore must stay unchanged during the loop.
        ASSERT_NE(row, rows.end());
        // Each rendering on folders of its own, as the shot tests render.
        auto fresh = [&] {
            const PreviewHome home;
            QProcessEnvironment environment = home.environment();
            const QProcessEnvironment variables = row->variables();
            // Inserted after the home's own values, so the row wins where both set the same name,
            // in the same order as DesignPreviewShots::render().
            for (const QString &variable : variables.keys())
                environment.insert(variable, variables.value(variable));
            const QString png = home.scratch.file(QStringLiteral("fresh.png"));
            environment.insert(QStringLiteral("VELMORA_PREVIEW_SHOT"), png);
            const auto result = ProcessRunner::run(
                QStringLiteral(VELMORA_BINARY), {QStringLiteral("--design-preview"), row->target},
                environment, 120000);
            // EXPECT and not ASSERT: a fatal assertion returns without a value, which a lambda
            // returning an image can't do. The image is loaded before `home` is destroyed.
            EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
            return QImage(png);
        };
        // The order of the three renderings matters. If a clock time in the sample turns between
        // the first and the served one, the served picture can still equal the last; if it turns
        // after the served one, it can equal the first.
        const QImage before = fresh();
        const PreviewHome home;
        const DesignPreviewShots::Rendered served =
            DesignPreviewShots::render(*row, home, home.environment());
        const QImage after = fresh();
        DesignPreviewShots::expectRenderedOffscreen(*row, served);
        // Two null images compare equal, and the assertions inside expectRenderedOffscreen() end
        // only that function. Without this check, renderings that all failed could pass the
        // comparison below.
        ASSERT_FALSE(before.isNull());
        EXPECT_TRUE(served.image == before || served.image == after);
    }
}

TEST(DesignPreviewProcessTest, APageIsPicturedOnceItsSlowStoreHasAnswered)
{
    // Each page pictured with the store answering at once and with it
    // answering only after the picture's first pause would have passed: as
    // many texts and lines in view, not a page still empty. (Counted, not
    // compared: the sample's clock times may turn a minute between runs.)
    struct Seen
    {
        // A set, so a line written twice counts once. `inView` holds the whole "inview" line, and
        // the last one wins if there are several.
        QSet<QByteArray> texts;
        QByteArray inView;
    };
    // Renders one target in a home of its own and sorts the written text lines by their tag. If
    // the file can't be opened the result stays empty, which the check for an empty `prompt.texts`
    // catches below.
    const auto seen = [](const QString &target, const QString &delay) {
        const PreviewHome home;
        QProcessEnvironment environment = home.environment();
        const QString textsPath = home.scratch.file(QStringLiteral("texts.tsv"));
        environment.insert(QStringLiteral("VELMORA_PREVIEW_TEXTS"), textsPath);
        // An empty delay leaves the variable out altogether, which is the run with the store
        // answering at once.
        if (!delay.isEmpty())
            environment.insert(QStringLiteral("VELMORA_PREVIEW_STORE_DELAY"), delay);
        const Shot shot{target, target, {}};
        const auto [result, image] = DesignPreviewShots::render(shot, home, environment);
        EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
        Seen found;
        QFile file(textsPath);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                if (line.startsWith("shown\t"))
                    found.texts.insert(line);
                else if (line.startsWith("inview\t"))
                    found.inView = line;
            }
        }
        return found;
    };
    // Takes the first set by value because subtract() changes it. Used just for the failure
    // message, to name the lines that one run has and the other lacks.
    const auto only = [](QSet<QByteArray> texts, const QSet<QByteArray> &other) {
        texts.subtract(other);
        return QByteArrayList(texts.begin(), texts.end()).join('\n').toStdString();
    };
    for (const char *target : {"main-spotkania", "main-notatki", "main-historia", "main-pulpit"}) {
        SCOPED_TRACE(target);
        const Seen prompt = seen(QString::fromLatin1(target), {});
        const Seen slow = seen(QString::fromLatin1(target), QStringLiteral("1500"));
        // Two empty pages would have equal counts, so the prompt run must show something before
        // the comparison means anything.
        ASSERT_FALSE(prompt.texts.isEmpty());
        EXPECT_EQ(slow.inView, prompt.inView);
        // If a shown time goes from 10:59 to 11:00 between the runs, the sets differ but their
        // sizes don't. The "inview" line is compared exactly.
        EXPECT_EQ(slow.texts.size(), prompt.texts.size())
            << "only at once:\n"
            << only(prompt.texts, slow.texts) << "\nonly when slow:\n"
            << only(slow.texts, prompt.texts);
    }
}
