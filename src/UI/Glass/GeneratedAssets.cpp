/*
 * Turns a build-time file's name into a cleaned path by probing a fixed list of directories, and
 * answers nothing when none holds it.
 */
#include "UI/Glass/GeneratedAssets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace GeneratedAssets {

std::optional<QString> find(const QString &name)
{
    QStringList dirs;
    const QString appDir = QCoreApplication::applicationDirPath();
    dirs << QDir(appDir).filePath(QStringLiteral("../share/velmora"))
         << QDir(appDir).filePath(QStringLiteral("resources"));
#ifdef VELMORA_GENERATED_ASSETS_DIR
    dirs << QStringLiteral(VELMORA_GENERATED_ASSETS_DIR);
#endif
    // The order decides: an installed copy is found before one in the build tree.
    for (const QString &dir : dirs) {
        const QString path = QDir(dir).filePath(name);
        if (QFile::exists(path))
            return QDir::cleanPath(path);
    }
    return std::nullopt;
}

} // namespace GeneratedAssets
