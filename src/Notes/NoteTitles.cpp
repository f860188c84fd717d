#include "Notes/NoteTitles.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace NoteTitles {

QString local(const QString &body)
{
    const QString trimmed = body.trimmed();
    if (trimmed.isEmpty()) {
        return QString();
    }
    static const QRegularExpression sentenceEnd(QStringLiteral("[.!?\\n]"));
    const qsizetype end = trimmed.indexOf(sentenceEnd);
    const QString sentence = end < 0 ? trimmed : trimmed.left(end);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = sentence.split(space, Qt::SkipEmptyParts);
    if (words.size() <= 6) {
        return words.join(QLatin1Char(' '));
    }
    return words.mid(0, 6).join(QLatin1Char(' ')) + QStringLiteral("…");
}

} // namespace NoteTitles

QString displayTitle(const NoteRecord &note)
{
    if (const QString title = note.title.trimmed(); !title.isEmpty()) {
        return title;
    }
    if (const QString local = NoteTitles::local(note.body); !local.isEmpty()) {
        return local;
    }
    return QCoreApplication::translate("NoteTitles", "Notatka bez tytułu");
}
