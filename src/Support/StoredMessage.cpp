#include "Support/StoredMessage.h"

#include <QCoreApplication>

namespace StoredMessage {

namespace {

// Characters no message has: a marker, then the fields.
const QString marker = QStringLiteral("\u001Dvelmora-message\u001F");
constexpr QChar separator = u'\u001F';

} // namespace

QString encode(const char *context, const char *source, const QStringList &arguments)
{
    QStringList fields{QString::fromUtf8(context), QString::fromUtf8(source)};
    fields += arguments;
    return marker + fields.join(separator);
}

QString words(const char *context, const char *source, const QStringList &arguments)
{
    QString text = QCoreApplication::translate(context, source);
    for (const QString &argument : arguments) {
        const qsizetype numbered = text.indexOf(QLatin1String("%d"));
        text = numbered >= 0 ? text.replace(numbered, 2, argument) : text.arg(argument);
    }
    return text;
}

bool isEncoded(const QString &stored)
{
    return stored.startsWith(marker);
}

QString text(const QString &stored)
{
    if (!isEncoded(stored))
        return stored;
    const QStringList fields = stored.mid(marker.size()).split(separator);
    if (fields.size() < 2)
        return stored;
    const QByteArray context = fields[0].toUtf8();
    const QByteArray source = fields[1].toUtf8();
    return words(context.constData(), source.constData(), fields.mid(2));
}

} // namespace StoredMessage
