/*
 * Draws named symbols in any colour from the Adwaita icon theme's SVG files. A name goes through
 * the table to a file, the file to a parsed renderer, and the renderer to a tinted pixmap that
 * paint() centres in a box. Only the shape's coverage is taken from the SVG; its own colours are
 * replaced. Renderers and finished pixmaps are kept in two function-local caches without a lock,
 * so calls belong on the GUI thread, where pixmaps are used anyway.
 */
#include "UI/Glass/GlassSymbols.h"

#include <QCache>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <numbers>

namespace GlassSymbols {
namespace {

// Symbol name -> Adwaita symbolic icon (without "-symbolic.svg").
const QHash<QString, QString> &table()
{
    // Built on the first call and kept for the life of the program. Several symbols may share one
    // icon, as "mic" and "mic.fill" do, but a symbol listed twice would keep only its last entry.
    // Each value includes the theme's subfolder.
    static const QHash<QString, QString> names{
        {QStringLiteral("doc.text"), QStringLiteral("mimetypes/text-x-generic")},
        {QStringLiteral("doc"), QStringLiteral("actions/edit-copy")},
        {QStringLiteral("folder"), QStringLiteral("places/folder")},
        {QStringLiteral("mic"), QStringLiteral("devices/audio-input-microphone")},
        {QStringLiteral("mic.fill"), QStringLiteral("devices/audio-input-microphone")},
        {QStringLiteral("info"), QStringLiteral("status/dialog-information")},
        {QStringLiteral("exclamationmark"), QStringLiteral("status/dialog-warning")},
        {QStringLiteral("bell"), QStringLiteral("legacy/preferences-system-notifications")},
        {QStringLiteral("nosign"), QStringLiteral("actions/action-unavailable")},
        {QStringLiteral("record.circle"), QStringLiteral("actions/media-record")},
        {QStringLiteral("pencil.and.scribble"), QStringLiteral("actions/document-edit")},
        {QStringLiteral("arrow.left.arrow.right"),
         QStringLiteral("actions/object-flip-horizontal")},
        {QStringLiteral("wand.and.stars"), QStringLiteral("categories/applications-graphics")},
        {QStringLiteral("globe"), QStringLiteral("legacy/preferences-desktop-locale")},
        {QStringLiteral("pause.fill"), QStringLiteral("actions/media-playback-pause")},
        {QStringLiteral("stop.fill"), QStringLiteral("actions/media-playback-stop")},
        {QStringLiteral("play.fill"), QStringLiteral("actions/media-playback-start")},
        {QStringLiteral("text.word.spacing"), QStringLiteral("actions/format-justify-fill")},
        {QStringLiteral("waveform"), QStringLiteral("status/microphone-sensitivity-high")},
        {QStringLiteral("clock"), QStringLiteral("legacy/preferences-system-time")},
        {QStringLiteral("slider.horizontal.3"), QStringLiteral("legacy/multimedia-volume-control")},
        {QStringLiteral("chart.bar"), QStringLiteral("status/network-cellular-signal-excellent")},
        {QStringLiteral("chart.xyaxis.line"), QStringLiteral("actions/view-continuous")},
        {QStringLiteral("checkmark"), QStringLiteral("emblems/emblem-ok")},
        {QStringLiteral("cpu"), QStringLiteral("devices/computer")},
        {QStringLiteral("key"), QStringLiteral("status/dialog-password")},
        {QStringLiteral("cloud"), QStringLiteral("status/weather-overcast")},
        {QStringLiteral("brain"), QStringLiteral("categories/applications-science")},
        {QStringLiteral("archivebox"), QStringLiteral("mimetypes/package-x-generic")},
        {QStringLiteral("bolt.fill"), QStringLiteral("devices/thunderbolt")},
        {QStringLiteral("circle"), QStringLiteral("ui/radio")},
        {QStringLiteral("arrow.down"), QStringLiteral("actions/go-down")},
        {QStringLiteral("keyboard"), QStringLiteral("devices/input-keyboard")},
        {QStringLiteral("sparkles"), QStringLiteral("status/starred")},
        {QStringLiteral("character.cursor.ibeam"), QStringLiteral("actions/insert-text")},
        {QStringLiteral("square.stack"), QStringLiteral("actions/view-paged")},
        {QStringLiteral("eye"), QStringLiteral("actions/view-reveal")},
        {QStringLiteral("eye.slash"), QStringLiteral("actions/view-conceal")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("actions/system-search")},
        {QStringLiteral("xmark"), QStringLiteral("ui/window-close")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("actions/edit-clear")},
        {QStringLiteral("info.circle"), QStringLiteral("status/dialog-information")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("emblems/emblem-ok")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("status/dialog-warning")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("status/dialog-warning")},
        {QStringLiteral("chevron.down"), QStringLiteral("ui/pan-down")},
        {QStringLiteral("chevron.right"), QStringLiteral("ui/pan-end")},
        // The file transcription page, the audio player and the AI modes panel.
        {QStringLiteral("arrow.down.doc"), QStringLiteral("places/folder-download")},
        {QStringLiteral("film"), QStringLiteral("mimetypes/video-x-generic")},
        {QStringLiteral("list.bullet"), QStringLiteral("actions/view-list")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("actions/edit-copy")},
        {QStringLiteral("ellipsis"), QStringLiteral("actions/view-more-horizontal")},
        {QStringLiteral("timer"), QStringLiteral("status/alarm")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("actions/view-app-grid")},
        {QStringLiteral("play.circle"), QStringLiteral("actions/media-playback-start")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("actions/edit-undo")},
        {QStringLiteral("checkmark.seal"), QStringLiteral("emblems/emblem-default")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("actions/view-refresh")},
        {QStringLiteral("arrow.up"), QStringLiteral("actions/go-up")},
        {QStringLiteral("plus.square.on.square"), QStringLiteral("actions/list-add")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("actions/object-select")},
        {QStringLiteral("shippingbox"), QStringLiteral("mimetypes/package-x-generic")},
        {QStringLiteral("trash"), QStringLiteral("actions/edit-delete")},
        {QStringLiteral("pencil"), QStringLiteral("actions/document-edit")},
        {QStringLiteral("square.and.pencil"), QStringLiteral("actions/document-edit")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("actions/view-refresh")},
        {QStringLiteral("plus"), QStringLiteral("actions/list-add")},
        {QStringLiteral("minus"), QStringLiteral("actions/list-remove")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("actions/document-save")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("actions/document-send")},
        {QStringLiteral("gearshape"), QStringLiteral("categories/preferences-system")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("status/dialog-question")},
        {QStringLiteral("chart.bar.xaxis"),
         QStringLiteral("status/network-cellular-signal-excellent")},
        {QStringLiteral("person.2.wave.2"), QStringLiteral("legacy/system-users")},
        {QStringLiteral("note.text"), QStringLiteral("legacy/accessories-text-editor")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("actions/document-open-recent")},
        {QStringLiteral("circle.slash"), QStringLiteral("actions/action-unavailable")},
        {QStringLiteral("doc.badge.plus"), QStringLiteral("actions/document-new")},
        {QStringLiteral("character.book.closed"), QStringLiteral("legacy/accessories-dictionary")},
        {QStringLiteral("hand.raised"), QStringLiteral("legacy/preferences-desktop-accessibility")},
        // The onboarding's steps.
        {QStringLiteral("lock.shield"), QStringLiteral("status/security-high")},
        {QStringLiteral("lock"), QStringLiteral("status/channel-secure")},
        {QStringLiteral("text.cursor"), QStringLiteral("actions/insert-text")},
        {QStringLiteral("hand.tap"), QStringLiteral("devices/input-touchpad")},
        {QStringLiteral("hand.point.up.left"), QStringLiteral("devices/input-mouse")},
        {QStringLiteral("escape"), QStringLiteral("actions/process-stop")},
        {QStringLiteral("waveform.badge.mic"), QStringLiteral("devices/audio-input-microphone")},
        {QStringLiteral("pause.circle"), QStringLiteral("actions/media-playback-pause")},
        {QStringLiteral("ellipsis.circle"), QStringLiteral("actions/view-more-horizontal")},
        {QStringLiteral("arrow.right"), QStringLiteral("actions/go-next")},
        {QStringLiteral("chevron.left"), QStringLiteral("ui/pan-start")},
        {QStringLiteral("chevron.up"), QStringLiteral("ui/pan-up")},
        {QStringLiteral("arrow.down.circle"), QStringLiteral("places/folder-download")},
        {QStringLiteral("cup.and.saucer"), QStringLiteral("categories/emoji-food")},
        {QStringLiteral("megaphone"), QStringLiteral("actions/mail-send")},
        {QStringLiteral("arrow.up.right"), QStringLiteral("actions/go-up")},
        {QStringLiteral("arrow.up.right.square"), QStringLiteral("actions/insert-link")},
        {QStringLiteral("scissors"), QStringLiteral("actions/edit-cut")},
        // The settings page.
        {QStringLiteral("paintpalette"), QStringLiteral("categories/applications-graphics")},
        {QStringLiteral("macwindow.on.rectangle"),
         QStringLiteral("legacy/preferences-desktop-wallpaper")},
        {QStringLiteral("moon.stars"), QStringLiteral("status/weather-clear-night")},
        {QStringLiteral("sun.max"), QStringLiteral("status/weather-clear")},
        {QStringLiteral("sun.horizon"), QStringLiteral("status/daytime-sunset")},
        {QStringLiteral("speaker.wave.2"), QStringLiteral("status/audio-volume-high")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("actions/edit-paste")},
        {QStringLiteral("space"), QStringLiteral("actions/format-text-direction-ltr")},
        {QStringLiteral("dock.rectangle"), QStringLiteral("legacy/preferences-desktop-apps")},
        {QStringLiteral("macwindow"), QStringLiteral("devices/video-display")},
        {QStringLiteral("power"), QStringLiteral("actions/system-shutdown")},
        {QStringLiteral("clock.arrow.2.circlepath"), QStringLiteral("actions/view-refresh")},
        {QStringLiteral("arrow.counterclockwise"), QStringLiteral("actions/edit-undo")},
        {QStringLiteral("circle.lefthalf.filled"), QStringLiteral("status/display-brightness")},
        {QStringLiteral("note.text.badge.plus"), QStringLiteral("actions/document-new")},
        // The symbols an AI mode may carry.
        {QStringLiteral("character.bubble"), QStringLiteral("actions/format-text-plaintext")},
        {QStringLiteral("list.bullet.indent"), QStringLiteral("actions/format-indent-more")},
        {QStringLiteral("checklist"), QStringLiteral("ui/checkbox-checked")},
        {QStringLiteral("envelope"), QStringLiteral("status/mail-unread")},
        {QStringLiteral("text.bubble"), QStringLiteral("status/user-available")},
        {QStringLiteral("pencil.line"), QStringLiteral("legacy/accessories-text-editor")},
        {QStringLiteral("text.quote"), QStringLiteral("actions/format-justify-left")},
        {QStringLiteral("lightbulb"), QStringLiteral("categories/emoji-objects")},
        {QStringLiteral("briefcase"), QStringLiteral("mimetypes/x-office-document")},
        {QStringLiteral("person.2"), QStringLiteral("legacy/system-users")},
        {QStringLiteral("calendar"), QStringLiteral("mimetypes/x-office-calendar")},
        {QStringLiteral("bubble.left.and.bubble.right"),
         QStringLiteral("actions/chat-message-new")},
        {QStringLiteral("person.crop.circle"), QStringLiteral("status/avatar-default")},
        // The live recording bar's notices.
        {QStringLiteral("waveform.badge.exclamationmark"), QStringLiteral("status/dialog-warning")},
        {QStringLiteral("text.badge.xmark"), QStringLiteral("status/dialog-error")},
        {QStringLiteral("speaker.slash"), QStringLiteral("status/audio-volume-muted")},
        {QStringLiteral("waveform.slash"), QStringLiteral("status/microphone-sensitivity-muted")},
        {QStringLiteral("mic.slash"), QStringLiteral("status/microphone-disabled")},
        {QStringLiteral("headphones"), QStringLiteral("devices/audio-headphones")},
        // The meetings settings.
        {QStringLiteral("hifispeaker"), QStringLiteral("devices/audio-speakers")},
        {QStringLiteral("puzzlepiece.extension"), QStringLiteral("mimetypes/application-x-addon")},
        {QStringLiteral("dot.radiowaves.left.and.right"),
         QStringLiteral("status/network-wireless-signal-excellent")},
        {QStringLiteral("command"), QStringLiteral("devices/input-keyboard")},
        {QStringLiteral("waveform.badge.minus"),
         QStringLiteral("status/microphone-sensitivity-low")},
        // The meetings page.
        {QStringLiteral("video"), QStringLiteral("devices/camera-video")},
        {QStringLiteral("hourglass"), QStringLiteral("status/alarm")},
        {QStringLiteral("sidebar.left"), QStringLiteral("actions/sidebar-show")},
        {QStringLiteral("bubble.left.and.text.bubble.right"),
         QStringLiteral("actions/chat-message-new")},
        // The meeting detail's.
        {QStringLiteral("text.alignleft"), QStringLiteral("actions/format-justify-left")},
        {QStringLiteral("questionmark.bubble"), QStringLiteral("status/dialog-question")},
        {QStringLiteral("arrow.forward.circle"), QStringLiteral("actions/go-next")},
        {QStringLiteral("curlybraces"), QStringLiteral("actions/format-text-rich")},
    };
    return names;
}

QString themeRoot()
{
    return QStringLiteral("/usr/share/icons/Adwaita/scalable");
}

// The cache owns the renderers and deletes the least recently used one when a 129th is added. Use
// the returned pointer at once and do not keep it, since a later call may destroy its object. A
// file that cannot be loaded still yields a renderer, which is cached too, so callers must test
// isValid().
QSvgRenderer *renderer(const QString &file)
{
    static QCache<QString, QSvgRenderer> renderers(128);
    if (QSvgRenderer *found = renderers.object(file))
        return found;
    auto *created = new QSvgRenderer(file);
    renderers.insert(file, created);
    return renderers.object(file);
}

// The icon's coverage with every edge moved `growth` pixels outward: the
// largest coverage of the drawing shifted to points of a circle of that
// radius (and unshifted), which for a growth under a pixel is the grown
// outline to within antialiasing.
QImage grownMask(QSvgRenderer &svg, int side, double growth)
{
    // `growth` is in pixels of this image, not in points. Both images have the same size, so
    // whatever a shift pushes past the border is cut off.
    QImage grown(side, side, QImage::Format_ARGB32_Premultiplied);
    grown.fill(Qt::transparent);
    QImage shifted(side, side, QImage::Format_ARGB32_Premultiplied);
    constexpr int directions = 8;
    // Nine passes: eight shifts 45 degrees apart and, at i == 8, the unshifted drawing. With a
    // growth of 0.35, pass 0 moves the drawing 0.35 pixels to the right and pass 2 the same
    // distance down, as y grows downward.
    for (int i = 0; i <= directions; ++i) {
        const double angle = 2 * std::numbers::pi * i / directions;
        const QPointF offset =
            i == directions ? QPointF() : QPointF(std::cos(angle), std::sin(angle)) * growth;
        // Without this the earlier shifts would remain in the image and blend with the new one.
        shifted.fill(Qt::transparent);
        {
            // The painter ends with this block, so the pass is complete before its pixels are
            // read.
            QPainter painter(&shifted);
            painter.setRenderHint(QPainter::Antialiasing);
            svg.render(&painter, QRectF(offset, QSizeF(side, side)));
        }
        // Takes the larger alpha instead of adding: a pixel covered 90, 200 and 140 in three
        // passes ends at 200, so overlapping passes do not harden the soft edges. Black with any
        // alpha is a valid premultiplied pixel, and the colour does not matter because pixmap()
        // replaces it.
        for (int y = 0; y < side; ++y) {
            const auto *from = reinterpret_cast<const QRgb *>(shifted.constScanLine(y));
            auto *to = reinterpret_cast<QRgb *>(grown.scanLine(y));
            for (int x = 0; x < side; ++x)
                to[x] = qRgba(0, 0, 0, std::max(qAlpha(to[x]), qAlpha(from[x])));
        }
    }
    return grown;
}

} // namespace

// The result is in points and applies to each edge, so a stroke gains it twice: 1/8 em grows from
// 0.125 to 0.147 em. At 16 points the medium weight gives 0.176, which is 0.352 pixels at a device
// pixel ratio of 2.
double outlineGrowth(Weight weight, double pointSize)
{
    // About what a medium cut adds to a regular stroke of 1/8 em.
    switch (weight) {
    case Weight::regular:
        return 0;
    case Weight::medium:
        return 0.011 * pointSize;
    }
    return 0;
}

// An unknown symbol gives an empty string, which hasIcon() relies on.
QString themeIconName(const QString &symbol)
{
    return table().value(symbol);
}

// True only if the symbol is in the table and its file is installed: "folder" needs
// places/folder-symbolic.svg below the theme root. The file system is asked on each call, as
// nothing is remembered here.
bool hasIcon(const QString &symbol)
{
    const QString name = themeIconName(symbol);
    return !name.isEmpty() &&
           QFile::exists(QDir(themeRoot()).filePath(name + QStringLiteral("-symbolic.svg")));
}

// Either an unknown symbol or a missing file leads to the fallback symbol. The fallback's own file
// is not checked, so the path may still name nothing; pixmap() then produces a blank image.
QString iconFile(const QString &symbol)
{
    const QString chosen = hasIcon(symbol) ? symbol : QString::fromLatin1(fallbackSymbol);
    return QDir(themeRoot()).filePath(themeIconName(chosen) + QStringLiteral("-symbolic.svg"));
}

QPixmap pixmap(const QString &symbol, double pointSize, const QColor &color, double dpr,
               Weight weight)
{
    static QCache<QString, QPixmap> cache(256);
    // The key holds everything that affects the pixels, and a new parameter that changes them must
    // be added to it. Opaque white "folder" at 16 points and ratio 2 begins
    // "folder/16/4294967295/2/", followed by the weight's number. The colour is written with its
    // alpha, so two opacities of one colour are separate entries.
    const QString key = QStringLiteral("%1/%2/%3/%4/%5")
                            .arg(symbol)
                            .arg(pointSize)
                            .arg(color.rgba())
                            .arg(dpr)
                            .arg(int(weight));
    // A hit skips the file check as well, so a change in the installed icons does not show while
    // the entry lives. The caller gets a copy that shares the pixels and stays valid after the
    // entry is evicted.
    if (const QPixmap *cached = cache.object(key))
        return *cached;
    // Rounded up to whole device pixels: 13 points at a ratio of 1.5 are 19.5 pixels and give 20.
    // The minimum of 1 keeps the image paintable for a size of zero or less.
    const int side = std::max(1, int(std::ceil(pointSize * dpr)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // If the file could not be loaded, nothing is drawn and the image stays transparent
        // through the tinting below. That blank result is cached like any other.
        if (QSvgRenderer *svg = renderer(iconFile(symbol)); svg && svg->isValid()) {
            // Converted from points to device pixels, the unit grownMask() works in. The regular
            // weight has no growth and takes the direct path, which renders the SVG once instead
            // of nine times.
            const double growth = outlineGrowth(weight, pointSize) * dpr;
            if (growth > 0)
                painter.drawImage(0, 0, grownMask(*svg, side, growth));
            else
                svg->render(&painter, QRectF(0, 0, side, side));
        }
        // SourceIn keeps the coverage drawn so far and replaces its colour, so this must come
        // after the drawing. The alphas multiply: a pixel half covered, tinted with a colour of
        // opacity 0.5, ends at about 0.25. Pixels without coverage stay transparent although the
        // whole rectangle is filled.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(image);
    // Set before the pixmap is cached, so that later hits carry the ratio too.
    result.setDevicePixelRatio(dpr);
    // The cache takes ownership of this copy and may delete it on a later insert; the returned
    // pixmap is a separate object sharing the same pixels.
    cache.insert(key, new QPixmap(result));
    return result;
}

// The symbol takes its size from `pointSize` alone and the box only gives the centre. A symbol
// larger than the box therefore extends past it on all sides, neither scaled down nor clipped.
void paint(QPainter &painter, const QString &symbol, const QRectF &box, double pointSize,
           const QColor &color, Weight weight)
{
    // The image is made for the resolution of the target, so a screen with a ratio of 2 gets twice
    // the pixels at the same size in points.
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap image = pixmap(symbol, pointSize, color, dpr, weight);
    const QSizeF size(pointSize, pointSize);
    // A 16 point symbol in a 24 by 24 box at the origin starts at (4, 4). The position is not
    // rounded, so an odd difference gives half points.
    const QPointF topLeft(box.center().x() - size.width() / 2,
                          box.center().y() - size.height() / 2);
    // The target is in logical units and the source in the pixmap's own pixels. The 20 pixel image
    // of a 13 point symbol at ratio 1.5 is thus squeezed into 19.5 pixels, and how smoothly
    // depends on the render hints the caller has set.
    painter.drawPixmap(QRectF(topLeft, size), image, QRectF(image.rect()));
}

} // namespace GlassSymbols
