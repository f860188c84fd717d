// The design preview as a process: what it leaves on disk, and every shot
// of the manifest rendered offscreen.

#include "App/DesignPreviewData.h"
#include "App/DesignPreviewRunner.h"
#include "Platform/Keychain/QtKeychainStorage.h"

#include "support/ProcessRunner.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <map>

namespace {

QString sourceRoot()
{
    // The source root lies two levels above the fixtures folder. The ".." parts stay in the
    // returned path and are resolved when a file is opened.
    return QDir(QStringLiteral(VELMORA_FIXTURES)).absoluteFilePath(QStringLiteral("../.."));
}

struct Shot
{
    QString name;
    QString target;
    QStringList vars;
};

// Reads the tab-separated shot list, skipping empty lines, lines starting with "#" and rows with
// fewer than two fields. If the file cannot be opened the list is empty, which the manifest test
// notices through its list of needed targets.
QList<Shot> manifest()
{
    QList<Shot> shots;
    QFile file(sourceRoot() + QStringLiteral("/resources/design-preview/shots.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return shots;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 2)
            continue;
        // Braced initialisers run left to right, so the two takeFirst calls remove the name and
        // the target before the remaining fields are copied as variables. A row of "plik",
        // "main-plik", "A=1", "B=2" leaves the last two in vars.
        shots.append({fields.takeFirst(), fields.takeFirst(), fields});
    }
    return shots;
}

// Every file below `root` with its bytes.
std::map<QString, QByteArray> snapshot(const QString &root)
{
    std::map<QString, QByteArray> files;
    // Hidden and system entries are included so that a new dotfile or a socket also counts as a
    // change.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to the root. Folders get a marker in place of bytes, so even a newly
        // created empty folder makes two snapshots differ.
        files[QDir(root).relativeFilePath(path)] =
            it.fileInfo().isFile() ? TestSupport::readFile(path) : QByteArray("<dir>");
    }
    return files;
}

// A preview process's private folders: settings, data, temporary, runtime.
struct PreviewHome
{
    // Must stay the first member: the folder paths below are initialised from it, in declaration
    // order.
    TestSupport::ScratchDir scratch;
    QString config = scratch.file(QStringLiteral("config"));
    QString data = scratch.file(QStringLiteral("data"));
    QString temp = scratch.file(QStringLiteral("tmp"));
    QString runtime = scratch.file(QStringLiteral("runtime"));

    PreviewHome()
    {
        for (const QString &folder : {config, data, temp, runtime})
            QDir().mkpath(folder);
        // Only the owner may enter the runtime folder, as the XDG rules for such a folder demand.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = ProcessRunner::appEnvironment(runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("VELMORA_DATA_DIR"), data);
        env.insert(QStringLiteral("TMPDIR"), temp);
        // Fixes the interface language, so the result does not depend on the language of the
        // machine running the test.
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("pl"));
        return env;
    }
};

bool isOneFlatColour(const QImage &image)
{
    // The image must not be null or empty, since pixel (0, 0) is read unconditionally; the caller
    // asserts that first. Every third pixel of every third row is compared, about a ninth of the
    // image, and the first difference ends the search.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

} // namespace

TEST(DesignPreviewProcessTest, ARunLeavesTheUsersFilesAndSecretsAsTheyWere)
{
    // The home is filled with settings, a dictionary, learning data, a store and a recording, as a
    // user would have. The store and the recording are plain text: they only have to keep their
    // bytes, not be readable.
    PreviewHome home;
    TestSupport::writeFile(home.config + QStringLiteral("/Velmora/com.velmora.app.json"),
                           R"({"dashboard.range": 7, "ui.panelSmoke": 33})");
    TestSupport::writeFile(home.data + QStringLiteral("/dictionary.json"),
                           R"({"version":1,"vocabulary":["moje"]})");
    TestSupport::writeFile(home.data + QStringLiteral("/learning.json"), R"({"version":1})");
    TestSupport::writeFile(home.data + QStringLiteral("/Velmora.store"), "not touched");
    TestSupport::writeFile(home.data + QStringLiteral("/Recordings/take.wav"), "RIFF");
    // Both reference copies have to be taken after the last file is written and before the process
    // starts.
    const auto dataBefore = snapshot(home.data);
    const QByteArray settingsBefore =
        TestSupport::readFile(home.config + QStringLiteral("/Velmora/com.velmora.app.json"));

    // The secrets part needs a session bus. Without one it is left out and the file checks still
    // run.
    const bool secrets = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    QtKeychainStorage keychain(std::chrono::seconds(10));
    // The process id makes the key differ from one run to the next, so a leftover from an earlier
    // run is not mistaken for the value written here.
    const QString userKey =
        QStringLiteral("uzytkownika-%1").arg(QCoreApplication::applicationPid());
    if (secrets) {
        ASSERT_EQ(
            keychain.write(QStringLiteral("com.velmora.app"), QStringLiteral("openrouter"), userKey)
                .status,
            SecretStatus::success);
    }

    QProcessEnvironment env = home.environment();
    // The shot goes beside the data and config folders, not into them, so it cannot show up in the
    // snapshot comparison.
    env.insert(QStringLiteral("VELMORA_PREVIEW_SHOT"),
               home.scratch.file(QStringLiteral("shot.png")));
    const auto result = ProcessRunner::run(
        QStringLiteral(VELMORA_BINARY),
        {QStringLiteral("--design-preview"), QStringLiteral("main-slownik")}, env, 120000);
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();

    EXPECT_EQ(snapshot(home.data), dataBefore) << "nothing changed or created in the data folder";
    EXPECT_EQ(TestSupport::readFile(home.config + QStringLiteral("/Velmora/com.velmora.app.json")),
              settingsBefore);
    // The sample files went into a fresh private folder of the runtime folder.
    const QStringList samples =
        QDir(home.runtime).entryList({QStringLiteral("velmora-design-preview-*")}, QDir::Dirs);
    // Asserted, not just expected, because the next check indexes the first entry.
    ASSERT_EQ(samples.size(), 1);
    EXPECT_TRUE(QFile::exists(home.runtime + QLatin1Char('/') + samples[0] +
                              QStringLiteral("/learning.json")));
    // An entry here would mean the samples or other working files went to the temporary folder
    // instead of the runtime folder.
    EXPECT_TRUE(QDir(home.temp).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    if (secrets) {
        EXPECT_EQ(
            keychain.read(QStringLiteral("com.velmora.app"), QStringLiteral("openrouter")).value,
            userKey);
        // The preview uses a service name of its own; finding nothing under it shows that the run
        // stored no key there either.
        EXPECT_EQ(keychain
                      .read(QString::fromLatin1(DesignPreviewData::suiteName),
                            QStringLiteral("openrouter"))
                      .status,
                  SecretStatus::notFound);
        keychain.remove(QStringLiteral("com.velmora.app"), QStringLiteral("openrouter"));
    }
}

TEST(DesignPreviewProcessTest, EveryManifestRowRendersOffscreen)
{
    const QList<Shot> shots = manifest();
    QSet<QString> targets;
    for (const Shot &shot : shots)
        targets.insert(shot.target);
    // Guards against a manifest that is empty or has lost a section, for which the loop below
    // would pass with too few shots or none.
    for (const char *needed :
         {"main-pulpit", "main-spotkania", "main-notatki", "main-historia", "main-plik",
          "main-slownik", "main-modele", "main-ustawienia", "glass-gallery"})
        EXPECT_TRUE(targets.contains(QString::fromLatin1(needed))) << needed;

    for (const Shot &shot : shots) {
        SCOPED_TRACE(shot.name.toStdString());
        // A shot is named after its target's second part: one of "main-slownik" starts with
        // "slownik". The gallery is exempt, and names beginning with "historia" are accepted for
        // any target.
        EXPECT_TRUE(shot.name.startsWith(shot.target.section(QLatin1Char('-'), 1, 1)) ||
                    shot.target == QLatin1String("glass-gallery") ||
                    shot.name.startsWith(QStringLiteral("historia")));
        PreviewHome home;
        QProcessEnvironment env = home.environment();
        QProcessEnvironment vars;
        for (const QString &pair : shot.vars) {
            // Splits at the first equals sign, so "A=b=c" sets A to "b=c". A field with no equals
            // sign or no name before it fails.
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            ASSERT_GT(equals, 0) << pair.toStdString();
            env.insert(pair.left(equals), pair.mid(equals + 1));
            // Kept apart from the process environment so that the expected size below is worked
            // out from the row's own variables alone.
            vars.insert(pair.left(equals), pair.mid(equals + 1));
        }
        const QString png = home.scratch.file(shot.name + QStringLiteral(".png"));
        // Set after the row's variables, so a row cannot send the picture elsewhere.
        env.insert(QStringLiteral("VELMORA_PREVIEW_SHOT"), png);
        const auto result =
            ProcessRunner::run(QStringLiteral(VELMORA_BINARY),
                               {QStringLiteral("--design-preview"), shot.target}, env, 120000);
        ASSERT_TRUE(result.finished);
        ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
        EXPECT_TRUE(result.out.contains("WINDOW_FRAME=")) << result.out.toStdString();
        EXPECT_TRUE(result.out.contains("WINDOW_ID="));
        const QImage image(png);
        // Stops before the size and colour checks, which need a decoded picture.
        ASSERT_FALSE(image.isNull());
        // The floating panels' pictures and the shortcut control's window
        // take the size of what they show.
        const DesignPreviewTargets::Kind kind = DesignPreviewTargets::kind(
            std::get<DesignPreviewTarget>(DesignPreviewRunner::parse(shot.target)));
        // With a staging state starting with "shortcut" the gallery's fixed size no longer
        // applies, and only the minimum area is checked.
        const bool replaced = vars.value(QStringLiteral("VELMORA_PREVIEW_STATE"))
                                  .startsWith(QLatin1String("shortcut"));
        // Main windows must match the size their variables ask for exactly. Other pictures outside
        // the plain gallery need an area of at least 30000 pixels, so 300x100 passes and 100x100
        // does not.
        if (std::holds_alternative<DesignPreviewTargets::Main>(kind))
            EXPECT_EQ(image.size(), DesignPreviewRunner::requestedMainWindowSize(vars));
        else if (std::holds_alternative<DesignPreviewTargets::GlassGallery>(kind) && !replaced)
            EXPECT_EQ(image.size(), DesignPreviewRunner::gallerySize);
        else
            EXPECT_GE(image.width() * image.height(), 200 * 150);
        EXPECT_FALSE(isOneFlatColour(image));
    }
}

TEST(DesignPreviewProcessTest, UnknownStagingStepEndsWith64)
{
    PreviewHome home;
    QProcessEnvironment env = home.environment();
    // No shot is requested here; the process has to refuse the step and exit by itself within the
    // time limit.
    env.insert(QStringLiteral("VELMORA_PREVIEW_STATE"), QStringLiteral("no-such-step"));
    const auto result = ProcessRunner::run(
        QStringLiteral(VELMORA_BINARY),
        {QStringLiteral("--design-preview"), QStringLiteral("main-pulpit")}, env, 120000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 64);
    // The error must be the very first output. Only the start is compared, so the list of valid
    // steps can grow without touching this test.
    EXPECT_TRUE(result.out.startsWith(R"({"error":"unknown state no-such-step; expected one of: )"))
        << result.out.toStdString();
}
