/*
 * Packs a translatable message with its context and arguments into one string, and turns that
 * string back into words through QCoreApplication::translate. encode writes a marker and the
 * joined fields; text splits them and hands them to words, which looks up the translation at each
 * call.
 */
#include "Support/StoredMessage.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace StoredMessage {

namespace {

// Characters no message has: a marker, then the fields.
const QString marker = QStringLiteral("\u001Dvelmora-message\u001F");
constexpr QChar separator = u'\u001F';

} // namespace

QString encode(const char *context, const char *source, const QStringList &arguments)
{
    // text reads fields 0 and 1 back as context and source and the rest as arguments, so this
    // order is fixed.
    QStringList fields{QString::fromUtf8(context), QString::fromUtf8(source)};
    fields += arguments;
    return marker + fields.join(separator);
}

QString encode(const Source &source)
{
    return source.isEmpty() ? QString() : encode(source.context, source.text, source.arguments);
}

QString words(const char *context, const char *source, const QStringList &arguments)
{
    static const QRegularExpression numbered(QStringLiteral("%[1-9]"));
    static const QRegularExpression printf(QStringLiteral("%(?:lld|d|@)"));
    QString text = QCoreApplication::translate(context, source);
    // The translated text decides the placeholder style. arg fills the lowest number first: "%2,
    // %1" with a and b gives "b, a".
    if (text.contains(numbered)) {
        for (const QString &argument : arguments)
            text = text.arg(argument);
        return text;
    }
    // "%d/%d" with 3 and 10 becomes "3/%d", then the search resumes at 1 and gives "3/10".
    qsizetype from = 0; // past what an argument brought in
    for (const QString &argument : arguments) {
        const QRegularExpressionMatch place = printf.match(text, from);
        if (!place.hasMatch()) {
            text += argument;
            from = text.size();
            continue;
        }
        text.replace(place.capturedStart(), place.capturedLength(), argument);
        from = place.capturedStart() + argument.size();
    }
    return text;
}

QString words(const Source &source)
{
    return source.isEmpty() ? QString() : words(source.context, source.text, source.arguments);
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
    // Without both context and source there is nothing to translate.
    if (fields.size() < 2)
        return stored;
    const QByteArray context = fields[0].toUtf8();
    const QByteArray source = fields[1].toUtf8();
    return words(context.constData(), source.constData(), fields.mid(2));
}

} // namespace StoredMessage
