/*
 * Finds out whether GL draws on the processor by asking a throwaway context for its renderer name
 * and matching it against known names. Name and verdict sit in function-local statics, so the
 * first caller pays for the probe and later ones read the cached answer.
 */
#include "UI/Glass/BackdropMotion.h"

#include "App/Base/Log.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <array>

namespace BackdropMotion {

bool isSoftwareRenderer(QByteArrayView renderer)
{
    // Mesa's processor renderers, as they name themselves.
    static constexpr std::array<QByteArrayView, 3> names{"llvmpipe", "softpipe", "swrast"};
    // The names are lower case, so the input is lowered to match: "LLVMpipe (256 bits)" contains
    // "llvmpipe". An empty renderer matches none and counts as hardware.
    const QByteArray lower = renderer.toByteArray().toLower();
    for (const QByteArrayView name : names)
        if (lower.contains(name))
            return true;
    return false;
}

QByteArray glRenderer()
{
    static const QByteArray renderer = []() -> QByteArray {
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
            return {};
        QOpenGLContext context;
        QOffscreenSurface surface;
        surface.create();
        if (!context.create() || !surface.isValid() || !context.makeCurrent(&surface))
            return {};
        const auto *name =
            reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
        // The driver owns the string, so it is copied while the context is still current.
        QByteArray read = name ? QByteArray(name) : QByteArray();
        context.doneCurrent();
        return read;
    }();
    return renderer;
}

bool rendersInSoftware()
{
    static const bool software = [] {
        const QByteArray renderer = glRenderer();
        const bool inSoftware = isSoftwareRenderer(renderer);
        if (inSoftware)
            qCInfo(Log::app(), "Backdrops draw still: GL renders in software (%s)",
                   renderer.constData());
        return inSoftware;
    }();
    return software;
}

} // namespace BackdropMotion
