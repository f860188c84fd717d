// The design preview on a real X server: each target's printed window is
// the window the server knows, at the printed size; the backdrop is 160
// pixels larger and centred on it.

#include "App/DesignPreview/DesignPreviewTarget.h"

#include "support/ProcessRunner.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Geometry
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Returns the rest of the first output line that begins with `key`. The key includes its equals
// sign, so "WINDOW_ID=42" read with "WINDOW_ID=" gives "42". A missing line gives nullopt, while a
// line with nothing after the key gives an empty string, and callers must tell the two apart.
std::optional<QString> lineValue(const QByteArray &out, const char *key)
{
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith(key))
            return QString::fromUtf8(line.mid(int(qstrlen(key)))).trimmed();
    return std::nullopt;
}

std::optional<Geometry> printedFrame(const QByteArray &out)
{
    const auto value = lineValue(out, "WINDOW_FRAME=");
    if (!value)
        return std::nullopt;
    // The value is x, y, width and height in that order: "200,150,1000,700" is a 1000x700 window
    // at (200, 150). With more or fewer than four parts no geometry is returned; a part that is
    // not an integer becomes 0.
    const QStringList parts = value->split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    return Geometry{parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()};
}

// What xwininfo reports for a window chosen by `selector` ("-id N", "-name X").
std::optional<Geometry> xwininfo(const QStringList &selector)
{
    QProcess process;
    process.start(QStringLiteral("xwininfo"), selector);
    // A tool that cannot be started, runs past 20 seconds or exits with an error ends up as
    // nullopt, so a caller sees one kind of failure.
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return std::nullopt;
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    const auto number = [&](const char *label) {
        // The match is case-sensitive, which keeps "Width" from picking up the "Border width"
        // line. The sign is optional because a window may start left of or above the screen. A
        // label that is not found yields an empty capture and so 0.
        const QRegularExpression pattern(QString::fromLatin1(label) +
                                         QStringLiteral(":\\s*(-?\\d+)"));
        return pattern.match(text).captured(1).toInt();
    };
    return Geometry{number("Absolute upper-left X"), number("Absolute upper-left Y"),
                    number("Width"), number("Height")};
}

// The window manager's frame around window `id`: its parent, unless that
// is the root (no window manager, or not framed yet).
std::optional<Geometry> framing(const QString &id)
{
    QProcess process;
    process.start(QStringLiteral("xwininfo"),
                  {QStringLiteral("-children"), QStringLiteral("-id"), id});
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return std::nullopt;
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    const QString root = QRegularExpression(QStringLiteral("Root window id:\\s*(0x[0-9a-f]+)"))
                             .match(text)
                             .captured(1);
    const QString parent = QRegularExpression(QStringLiteral("Parent window id:\\s*(0x[0-9a-f]+)"))
                               .match(text)
                               .captured(1);
    // Without this test an unframed window would be measured against the whole root window.
    // Returning nullopt leaves the caller with the client size alone to compare.
    if (parent.isEmpty() || parent == root)
        return std::nullopt;
    return xwininfo({QStringLiteral("-id"), parent});
}

QProcessEnvironment x11Environment(const TestSupport::ScratchDir &scratch)
{
    // The runtime folder is made here, before its path goes into the process's environment.
    QDir().mkpath(scratch.file(QStringLiteral("runtime")));
    QProcessEnvironment env =
        ProcessRunner::appEnvironment(scratch.file(QStringLiteral("runtime")));
    // The xcb platform plugin makes Qt open real windows on the server named by DISPLAY, which
    // xwininfo can then query.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.file(QStringLiteral("config")));
    env.insert(QStringLiteral("VELMORA_DATA_DIR"), scratch.file(QStringLiteral("data")));
    return env;
}

} // namespace

TEST(DesignPreviewX11Test, EachTargetsWindowIsFoundAtThePrintedSize)
{
    if (!qEnvironmentVariableIsSet("DISPLAY"))
        GTEST_SKIP() << "needs the X server of scripts/with-test-services";
    for (const DesignPreviewTarget target : allCases<DesignPreviewTarget>()) {
        if (!DesignPreviewTargets::isAvailable(target))
            continue;
        SCOPED_TRACE(rawValue(target).toStdString());
        TestSupport::ScratchDir scratch;
        // The preview is started without a shot path and has to stay running while xwininfo is
        // called, since its window disappears with the process. Both it and its scratch folder are
        // made anew for each target.
        ProcessRunner::Running preview(QStringLiteral(VELMORA_BINARY),
                                       {QStringLiteral("--design-preview"), rawValue(target)},
                                       x11Environment(scratch));
        // The window id is the signal to go on: xwininfo can only be asked once it has been
        // printed. The two minutes are an upper limit for startup, not a delay.
        ASSERT_TRUE(preview.waitForOutput(QStringLiteral("WINDOW_ID="), 120000))
            << preview.err().toStdString();
        ASSERT_TRUE(preview.waitForOutput(QStringLiteral("\n"), 5000));
        const QByteArray out = preview.out();
        const auto frame = printedFrame(out);
        ASSERT_TRUE(frame) << out.toStdString();
        const auto id = lineValue(out, "WINDOW_ID=");
        // An absent line and an empty id both stop here, before the id is dereferenced and handed
        // to xwininfo.
        ASSERT_TRUE(id && !id->isEmpty());
        const auto found = xwininfo({QStringLiteral("-id"), *id});
        ASSERT_TRUE(found) << "xwininfo finds no window " << id->toStdString();
        // Once the window manager has framed the window, the printed frame
        // is its frame's: the decorations around the window xwininfo found.
        const auto decorated = framing(*id);
        const bool atClientSize = found->width == frame->width && found->height == frame->height;
        // The frame must match the printed size and be at least as large as the client window in
        // both directions. For example, a printed 1008x730 passes for a 1000x700 client inside a
        // 1008x730 frame, though the client size alone differs.
        const bool atFrameSize =
            decorated && decorated->width == frame->width && decorated->height == frame->height &&
            decorated->width >= found->width && decorated->height >= found->height;
        EXPECT_TRUE(atClientSize || atFrameSize)
            << "printed " << frame->width << "x" << frame->height << ", window " << found->width
            << "x" << found->height;
    }
}

TEST(DesignPreviewX11Test, WhiteBackdropIsLargerAndCentred)
{
    if (!qEnvironmentVariableIsSet("DISPLAY"))
        GTEST_SKIP() << "needs the X server of scripts/with-test-services";
    TestSupport::ScratchDir scratch;
    QProcessEnvironment env = x11Environment(scratch);
    env.insert(QStringLiteral("VELMORA_PREVIEW_BACKDROP"), QStringLiteral("white"));
    ProcessRunner::Running preview(
        QStringLiteral(VELMORA_BINARY),
        {QStringLiteral("--design-preview"), QStringLiteral("main-historia")}, env);
    ASSERT_TRUE(preview.waitForOutput(QStringLiteral("WINDOW_ID="), 120000))
        << preview.err().toStdString();
    // This reads whatever has arrived when the window id shows up, so the preview has to print its
    // frame line before the id.
    const auto frame = printedFrame(preview.out());
    ASSERT_TRUE(frame);
    // The backdrop's id is not taken from the output; it is looked up by its window title, which
    // therefore has to stay in step with the application.
    const auto backdrop =
        xwininfo({QStringLiteral("-name"), QStringLiteral("design-preview-backdrop")});
    ASSERT_TRUE(backdrop);
    // The 160 extra pixels are split evenly, 80 on each side. A 1000x700 window at (200, 150)
    // needs a 1160x860 backdrop at (120, 70).
    EXPECT_EQ(backdrop->width, frame->width + 160);
    EXPECT_EQ(backdrop->height, frame->height + 160);
    EXPECT_EQ(backdrop->x, frame->x - 80);
    EXPECT_EQ(backdrop->y, frame->y - 80);
}
