/*
 * Reads the manifest of preview shots, renders them through one long-lived server process and
 * checks what comes back. A Shot's variables are laid over a PreviewHome's environment, render()
 * sends the result to the server and loads the picture, and readLayout() and
 * expectRenderedOffscreen() judge it. The server is shared by the whole test program and starts
 * with the first shot; it answers one request at a time. Each home must outlive its rendering,
 * since the picture, the texts and the captured output are written to its scratch folder.
 */
#include "DesignPreviewShots.h"

#include "App/DesignPreview/DesignPreviewRunner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <variant>

namespace DesignPreviewShots {

// Splits each pair at its first '=', so "A=b=c" gives A the value "b=c". A pair with no name
// before the sign is left out, and a later pair replaces an earlier one of the same name.
QProcessEnvironment Shot::variables() const
{
    QProcessEnvironment values;
    for (const QString &pair : vars) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals > 0)
            values.insert(pair.left(equals), pair.mid(equals + 1));
    }
    return values;
}

QList<Shot> manifest()
{
    QList<Shot> shots;
    QFile file(QDir(QStringLiteral(VELMORA_FIXTURES))
                   .absoluteFilePath(QStringLiteral("../../resources/design-preview/shots.tsv")));
    // An unreadable file gives an empty list and no failure, so callers have to notice that there
    // are no shots.
    if (!file.open(QIODevice::ReadOnly))
        return shots;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 2)
            continue;
        // A braced list is evaluated from left to right, so the first takeFirst() is the name, the
        // second the target, and `fields` then holds what is left. The row "a", "b", "X=1" becomes
        // name a, target b and one variable. The size check above keeps takeFirst() off an empty
        // list.
        shots.append({fields.takeFirst(), fields.takeFirst(), fields});
    }
    return shots;
}

// The name up to its first dash: "notatki-usun" gives "notatki", and "modele", having no dash,
// stays whole.
QString prefix(const Shot &shot)
{
    return shot.name.section(QLatin1Char('-'), 0, 0);
}

QList<Shot> selected()
{
    QList<Shot> shots = manifest();
    if (!qEnvironmentVariableIsSet("VELMORA_SHOT_PREFIX"))
        return shots;
    const QString wanted = qEnvironmentVariable("VELMORA_SHOT_PREFIX");
    // The whole prefix must match: "notatki" keeps "notatki-usun", while "notat" would keep
    // neither.
    shots.removeIf([&](const Shot &shot) { return prefix(shot) != wanted; });
    return shots;
}

namespace {

// Every preview of this test program copies the sample audio the first one
// made, rather than making it again.
QString audioCache()
{
    // Static, so the folder is created on first use and lasts until the program ends, longer than
    // any single PreviewHome.
    static const TestSupport::ScratchDir folder;
    return folder.path();
}

} // namespace

PreviewHome::PreviewHome()
{
    for (const QString &folder : {config, data, temp, runtime})
        QDir().mkpath(folder);
    // Open to the owner alone, as the XDG specification asks of a runtime folder.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Starts from the runner's app environment and points settings, data and temporary files into this
// home. Polish is only the starting language; readLayout() replaces it.
QProcessEnvironment PreviewHome::environment() const
{
    QProcessEnvironment env = ProcessRunner::appEnvironment(runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("VELMORA_DATA_DIR"), data);
    env.insert(QStringLiteral("TMPDIR"), temp);
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("pl"));
    env.insert(QStringLiteral("VELMORA_PREVIEW_AUDIO_CACHE"), audioCache());
    return env;
}

namespace {

// One `velmora --design-preview-shots` for the whole test program: each shot
// is forked from it as a fresh `--design-preview` process would start, in
// the shot's own environment (DesignPreviewShotServer.h).
class ShotServer
{
public:
    ~ShotServer() { stop(); }

    // Sends one shot and turns the one-line reply into a process result. The request is a row of
    // fields each ended by a zero byte: output path, error path, time limit, target, then
    // NAME=value entries. One more zero byte, an empty field, closes it, so no field before it may
    // be empty.
    ProcessRunner::Result run(const QString &target, const QProcessEnvironment &environment,
                              const QString &folder, int timeoutMs)
    {
        const QString outPath = folder + QStringLiteral("/shot-out.txt");
        const QString errPath = folder + QStringLiteral("/shot-err.txt");
        QByteArray request;
        for (const QString &field :
             QStringList{outPath, errPath, QString::number(timeoutMs), target} +
                 environment.toStringList())
            request += field.toLocal8Bit() + '\0';
        request += '\0';
        ProcessRunner::Result result;
        const QByteArray reply = ask(request, timeoutMs);
        // "exit 0" gives finished with code 0, and "signal 11" gives finished with code 11. With
        // "timeout" or any other reply the result is unfinished and the code is -1.
        result.finished = reply.startsWith("exit ") || reply.startsWith("signal ");
        // As QProcess gives it: the signal's number when the child was killed.
        result.exitCode =
            result.finished ? reply.mid(reply.indexOf(' ') + 1).trimmed().toInt() : -1;
        if (!result.finished && !reply.startsWith("timeout"))
            result.err = "the shot server gave no answer: " + reply + '\n';
        result.out = TestSupport::readFile(outPath);
        // Appended, so a message about the server set above stays in front of the shot's own error
        // output.
        result.err += TestSupport::readFile(errPath);
        return result;
    }

private:
    QByteArray ask(const QByteArray &request, int timeoutMs)
    {
        // Starts the server on demand, so the first shot and one that follows a stop() both get a
        // running process. Its own environment matters little to a shot, which brings a full one
        // in the request.
        if (m_process.state() == QProcess::NotRunning) {
            m_process.setProcessEnvironment(ProcessRunner::appEnvironment(m_runtime.path()));
            m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_process.start(QStringLiteral(VELMORA_BINARY),
                            {QStringLiteral("--design-preview-shots")});
            if (!m_process.waitForStarted())
                return "not started";
        }
        m_process.write(request);
        // The server itself bounds the shot; a little more for its answer.
        QElapsedTimer clock;
        clock.start();
        while (!m_process.canReadLine()) {
            // The limit covers the whole wait and not each read: with 120000 ms for the shot, the
            // loop gives up 150000 ms after it began.
            const qint64 left = timeoutMs + 30000 - clock.elapsed();
            if (left <= 0 || !m_process.waitForReadyRead(static_cast<int>(left))) {
                // The server is ended here because a late reply would otherwise be read as the
                // answer to the next shot.
                stop();
                return "no line";
            }
        }
        return m_process.readLine();
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Closing its input tells the server that no more requests come. It gets five seconds to
        // leave before it is killed, and the last wait makes sure no running process is left to
        // the QProcess destructor.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Declared before the process, and so destroyed after it: the folder is still there while the
    // server runs.
    const TestSupport::ScratchDir m_runtime;
    QProcess m_process;
};

ShotServer &shotServer()
{
    static ShotServer server;
    return server;
}

} // namespace

// The shot's variables go over the caller's environment, and the picture's path goes in last so
// that no shot can redirect it. If no picture was written the image is null; callers check the
// result and the image themselves.
Rendered render(const Shot &shot, const PreviewHome &home, QProcessEnvironment environment)
{
    const QProcessEnvironment variables = shot.variables();
    for (const QString &name : variables.keys())
        environment.insert(name, variables.value(name));
    const QString png = home.scratch.file(shot.name + QStringLiteral(".png"));
    environment.insert(QStringLiteral("VELMORA_PREVIEW_SHOT"), png);
    Rendered rendered;
    rendered.result = shotServer().run(shot.target, environment, home.scratch.path(), 120000);
    rendered.image = QImage(png);
    return rendered;
}

// Renders in a fresh home and collects the lines the preview wrote about its texts. Platform,
// language and size are set before render() adds the shot's variables, so a shot that names one of
// them overrides the argument.
LayoutRead readLayout(const Shot &shot, const char *language, const QString &size,
                      const QString &platform)
{
    const PreviewHome home;
    QProcessEnvironment environment = home.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(language));
    environment.insert(QStringLiteral("VELMORA_PREVIEW_SIZE"), size);
    const QString textsPath = home.scratch.file(QStringLiteral("texts.tsv"));
    environment.insert(QStringLiteral("VELMORA_PREVIEW_TEXTS"), textsPath);
    const auto [result, image] = render(shot, home, environment);
    LayoutRead read;
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    EXPECT_FALSE(image.isNull());
    // Repeats the three expectations as a value, since a failed EXPECT doesn't stop the caller,
    // who can test this before trusting the counts.
    read.rendered = result.finished && result.exitCode == 0 && !image.isNull();
    QFile file(textsPath);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no texts written";
        return read;
    }
    // The tag before the first tab decides the use of a line; mid(6) cuts off "fault" and its tab.
    // A "below" line with 3, 40 and a text becomes that triple, and one with fewer than four
    // fields is ignored. `inView` keeps its tag as field 0.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (line.startsWith("shown\t"))
            ++read.shown;
        else if (line.startsWith("fault\t"))
            read.faults.append(QString::fromUtf8(line.mid(6)));
        else if (line.startsWith("below\t") && fields.size() >= 4)
            read.below.append({fields[1].toInt(), fields[2].toInt(), QString::fromUtf8(fields[3])});
        else if (line.startsWith("inview\t"))
            read.inView = fields;
    }
    return read;
}

namespace {

// Samples every third pixel in both directions, which is enough to tell a blank picture from a
// drawn one. The image must not be null, as the caller has asserted.
bool isOneFlatColour(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

} // namespace

void expectRenderedOffscreen(const Shot &shot, const Rendered &rendered)
{
    const auto &[result, image] = rendered;
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("WINDOW_FRAME=")) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains("WINDOW_ID="));
    ASSERT_FALSE(image.isNull());
    // The floating panels' pictures and the shortcut control's window
    // take the size of what they show.
    const QProcessEnvironment vars = shot.variables();
    // std::get throws if the target doesn't parse, so the shot needs a valid one, as the manifest
    // test checks for each row.
    const DesignPreviewTargets::Kind kind = DesignPreviewTargets::kind(
        std::get<DesignPreviewTarget>(DesignPreviewRunner::parse(shot.target)));
    // A state starting with "shortcut" takes a gallery shot out of the fixed size check, and it
    // falls to the minimum area below. A main window shot is still held to its requested size.
    const bool replaced =
        vars.value(QStringLiteral("VELMORA_PREVIEW_STATE")).startsWith(QLatin1String("shortcut"));
    const bool main = std::holds_alternative<DesignPreviewTargets::Main>(kind);
    const bool gallery =
        std::holds_alternative<DesignPreviewTargets::GlassGallery>(kind) && !replaced;
    const QSize requested = main ? DesignPreviewRunner::requestedMainWindowSize(vars)
                                 : DesignPreviewRunner::gallerySize;
    // The preview reports this case in its own output. The width must still be exact, while the
    // height may be anything from 150 up to the requested one.
    if ((main || gallery) && result.out.contains("SHOWN_ALONE=1")) {
        // A card shown alone stands in a window of its own height.
        EXPECT_EQ(image.width(), requested.width());
        EXPECT_LE(image.height(), requested.height());
        EXPECT_GE(image.height(), 150);
    } else if (main || gallery)
        EXPECT_EQ(image.size(), requested);
    else
        EXPECT_GE(image.width() * image.height(), 200 * 150);
    EXPECT_FALSE(isOneFlatColour(image));
}

} // namespace DesignPreviewShots
