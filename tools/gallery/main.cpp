// The component gallery in its own window, or (with --screenshots DIR) one
// PNG per section at the normal and the reduce-transparency look.

#include "App/Settings/WindowBackgroundStyle.h"
#include "Platform/Audio/MediaBackend.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassGallery.h"
#include "UI/Glass/GlassTokens.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

// Grabs the whole window and then every section, once per look. A failed save does not stop the
// rest, as `&=` still evaluates its right side; it just turns the result false. The override stays
// on the reduced look afterwards, which does no harm in main() because it exits next.
bool writeScreenshots(QWidget &window, GlassGallery &gallery, GlassEnvironment &environment,
                      const QString &directory)
{
    QDir().mkpath(directory);
    bool ok = true;
    for (const bool reduce : {false, true}) {
        environment.overrideReduceTransparency(reduce);
        // Lets the repaints and layout changes that the new look has queued run before the grab.
        QApplication::processEvents();
        const QString suffix = reduce ? QStringLiteral("-solid") : QString();
        ok &= window.grab().save(
            QDir(directory).filePath(QStringLiteral("gallery%1.png").arg(suffix)));
        const auto sections = gallery.sections();
        for (auto it = sections.begin(); it != sections.end(); ++it) {
            // The key becomes the file name, so a section keyed "gallery" would overwrite the
            // picture of the whole window.
            const QString name = QStringLiteral("%1%2.png").arg(it.key(), suffix);
            // A section is grabbed from the window so its glass shows what lies behind it.
            const QRect area(it.value()->mapTo(&window, QPoint(0, 0)), it.value()->size());
            // The margin takes in what is drawn around the section, with 12 pixels more below. A
            // section of 300 x 200 at (40, 100) is grabbed as 348 x 260 from (16, 76).
            ok &= window.grab(area.adjusted(-24, -24, 24, 36)).save(QDir(directory).filePath(name));
        }
    }
    return ok;
}

// The user's backdrop style and tone as the settings hold them (same keys,
// defaults and limits as the application's settings object).
std::optional<WindowBackgroundStyle> storedStyle(const UserDefaults &defaults)
{
    // An unset key and a text that names no style both give nothing, and main() then uses its
    // default.
    const auto text = defaults.string(QStringLiteral("ui.windowBackground"));
    return text ? WindowBackgroundStyles::fromRawValue(*text) : std::nullopt;
}

WindowTone storedTone(const UserDefaults &defaults)
{
    auto read = [&](const char *key, int fallback, int maximum) {
        const QString name = QString::fromLatin1(key);
        // Asking contains() first tells an unset key from a stored 0: an unset dim gives 10, a
        // stored 0 stays 0.
        const qint64 value = defaults.contains(name) ? defaults.integer(name) : fallback;
        // Clamped in 64 bits before narrowing: a stored dim of 75 becomes 40 and -5 becomes 0,
        // while 4294967296 cast to int first would wrap to 0 instead of giving 40.
        return int(std::clamp<qint64>(value, 0, maximum));
    };
    return {read("ui.backgroundDim", 10, 40), read("ui.panelSmoke", 20, 50)};
}

} // namespace

int main(int argc, char *argv[])
{
    MediaBackend::chooseForProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora-gallery"));
    GlassFont::registerFaces();

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshots(QStringLiteral("screenshots"),
                                         QStringLiteral("Write PNGs of every section to <dir>."),
                                         QStringLiteral("dir"));
    const QCommandLineOption style(
        QStringLiteral("backdrop"),
        QStringLiteral("Backdrop style: aurora, dusk, velmora or velmoraLight."),
        QStringLiteral("style"));
    parser.addOption(screenshots);
    parser.addOption(style);
    // Handles --help and unknown options itself by ending the process, so the code below sees
    // valid options only.
    parser.process(app);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Galeria komponentów"));
    window.resize(1040, 780);
    GlassEnvironment *environment = GlassEnvironment::install(&window);
    const UserDefaults &settings = UserDefaults::standard();
    environment->setWindowTone(storedTone(settings));
    // The backdrop is chosen in falling rank: --backdrop, the preview override, the stored
    // setting, then velmora.
    std::optional<WindowBackgroundStyle> chosen = WindowBackgroundStyles::previewOverride();
    if (!chosen)
        chosen = storedStyle(settings);
    if (parser.isSet(style)) {
        chosen = WindowBackgroundStyles::fromRawValue(parser.value(style));
        // An unknown style on the command line is an error with exit code 2, unlike an unknown
        // stored one, which is passed over.
        if (!chosen) {
            std::fprintf(stderr, "Unknown style: %s\n", qPrintable(parser.value(style)));
            return 2;
        }
    }
    environment->setWindowBackgroundStyle(chosen.value_or(WindowBackgroundStyle::velmora));

    // The window is the parent of gallery and layout and deletes both. It is declared after `app`,
    // so it is destroyed while the application still exists.
    auto *gallery = new GlassGallery(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gallery);
    window.show();

    if (parser.isSet(screenshots)) {
        // show() leaves events pending; handling them settles the layout, so the sections have
        // their final places when they are measured. This branch returns without entering the
        // event loop.
        QApplication::processEvents();
        return writeScreenshots(window, *gallery, *environment, parser.value(screenshots)) ? 0 : 1;
    }
    return QApplication::exec();
}
