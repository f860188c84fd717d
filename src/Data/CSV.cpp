/*
 * Builds the export from the inside out: fields turns a record into texts, line escapes and joins
 * them, and document puts the header in front and ends each line. Formula neutralizing happens in
 * fields, before escaping, so the apostrophe lands inside any quotes.
 */
#include "Data/CSV.h"

#include <QCoreApplication>

namespace CSV {

QString escape(const QString &field)
{
    const bool needsQuotes = field.contains(QLatin1Char('"')) || field.contains(QLatin1Char(',')) ||
                             field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'));
    if (!needsQuotes) {
        return field;
    }
    QString doubled = field;
    // The field a "b" comes out as "a ""b""".
    doubled.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString line(const QList<QString> &fields)
{
    QList<QString> escaped;
    escaped.reserve(fields.size());
    for (const QString &field : fields) {
        escaped.append(escape(field));
    }
    return escaped.join(QLatin1Char(','));
}

QString neutralized(const QString &field)
{
    static const QString formulaStarts = QStringLiteral("=+-@");
    // The empty check must come first, since front() needs a character. The text -5 becomes '-5.
    if (!field.isEmpty() && formulaStarts.contains(field.front())) {
        return QLatin1Char('\'') + field;
    }
    return field;
}

QString modelTitle(const QString &model)
{
    // Unknown names, the empty one included, pass through unchanged.
    if (model == QLatin1String("scribe_v2")) {
        return QCoreApplication::translate("CSV", "Chmura");
    }
    return model;
}

QList<QString> fields(const DictationRecord &record)
{
    const QString model = modelTitle(record.modelName.value_or(QString()));
    // The order must match the header line in document(). The time is converted to UTC because the
    // pattern writes a literal Z, and a duration of 3.14 is written as 3.1.
    return {record.id.toString(QUuid::WithoutBraces).toUpper(),
            record.createdAt.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")),
            QString::asprintf("%.1f", record.audioDuration),
            neutralized(record.text),
            neutralized(record.enhancedText.value_or(QString())),
            neutralized(model),
            rawValue(record.status)};
}

QString document(const QList<DictationRecord> &records)
{
    QList<QString> lines{
        line({QStringLiteral("id"), QStringLiteral("createdAt"), QStringLiteral("duration"),
              QStringLiteral("text"), QStringLiteral("enhancedText"), QStringLiteral("model"),
              QStringLiteral("status")})};
    for (const DictationRecord &record : records) {
        lines.append(line(fields(record)));
    }
    // The byte order mark appears once, ahead of the header. The join puts LF between lines and
    // the last one closes the file, so an empty list still gives a complete header line.
    return QChar(0xFEFF) + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace CSV
