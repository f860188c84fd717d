// Feeds arbitrary bytes to the settings file's reader as the file itself.
// Whatever it holds, the store reads it or moves it aside, a write after it
// lands whole, keeps every key that was read and reads back as written.
#include "Support/Settings/UserDefaults.h"

#include "FuzzFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzFiles files;
    const QString path = files.write("com.velmora.app.json", data, size);
    const QString key = QStringLiteral("fuzz.written");
    {
        UserDefaults store = UserDefaults::atPath(path);
        const QVariantMap before = store.dictionaryRepresentation();
        if (store.set(key, QStringLiteral("zażółć")))
            std::abort();
        const QVariantMap after = UserDefaults::atPath(path).dictionaryRepresentation();
        if (after.value(key) != QStringLiteral("zażółć"))
            std::abort();
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (it.key() != key && !after.contains(it.key()))
                std::abort();
        }
        QFile written(path);
        if (!written.open(QIODevice::ReadOnly) ||
            !QJsonDocument::fromJson(written.readAll()).isObject())
            std::abort();
    }
    // What was moved aside goes, so that the folder stays small.
    const QDir folder = QFileInfo(path).dir();
    for (const QString &name : folder.entryList({QStringLiteral("*.damaged-*")}, QDir::Files))
        QFile::remove(folder.filePath(name));
    return 0;
}
