/*
 * Derives titles by trimming strings, with no state beyond constant patterns. displayTitle() tries
 * the stored title, then local() on the body, then a fixed translated text, taking the first that
 * is not empty. clean() is separate: it picks one line of an answer and strips it in steps whose
 * order matters.
 */
#include "Notes/NoteTitles.h"

#include "Enhancement/CleanupPrompt.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace NoteTitles {

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isWrapping(QChar c)
{
    static const QString wrapping = QStringLiteral(" \t\"'\u201E\u201D\u201C\u00AB\u00BB`*");
    return wrapping.contains(c);
}

template<typename Predicate>
QString trimmedOf(const QString &text, Predicate drop)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && drop(text.at(start))) {
        ++start;
    }
    while (end > start && drop(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

// Drops `prefix` (lower case) when the text begins with it in any case.
QString withoutPrefix(const QString &text, const QString &prefix)
{
    if (!text.toLower().startsWith(prefix)) {
        return text;
    }
    return trimmedOf(text.mid(prefix.size()), isSpaceOrTab);
}

} // namespace

QString local(const QString &body)
{
    const QString trimmed = body.trimmed();
    if (trimmed.isEmpty()) {
        return QString();
    }
    static const QRegularExpression sentenceEnd(QStringLiteral("[.!?\\n]"));
    // "Kup mleko! Potem chleb" ends at index 9 and gives "Kup mleko". A body that starts with a
    // full stop ends at 0, so there are no words and the result is empty, which displayTitle()
    // takes as no title.
    const qsizetype end = trimmed.indexOf(sentenceEnd);
    const QString sentence = end < 0 ? trimmed : trimmed.left(end);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = sentence.split(space, Qt::SkipEmptyParts);
    if (words.size() <= 6) {
        return words.join(QLatin1Char(' '));
    }
    return words.mid(0, 6).join(QLatin1Char(' ')) + QStringLiteral("…");
}

std::optional<QString> clean(const QString &answer)
{
    static const QRegularExpression lineBreak(
        QStringLiteral("[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"));
    QString line;
    for (const QString &piece : answer.split(lineBreak, Qt::SkipEmptyParts)) {
        line = trimmedOf(piece, isSpaceOrTab);
        // A line of blanks only is trimmed to nothing, and the search goes on to the next one.
        if (!line.isEmpty()) {
            break;
        }
    }
    if (line.isEmpty()) {
        return std::nullopt;
    }
    line = withoutPrefix(line, QStringLiteral("tytuł:"));
    line = withoutPrefix(line, QStringLiteral("title:"));
    // Wrapping goes both before and after the full stops, since either may be outermost:
    // `"Zakupy."` needs the first pass to reach the stop, while `"Zakupy".` needs the second to
    // drop the quote behind it.
    line = trimmedOf(line, isWrapping);
    while (line.endsWith(QLatin1Char('.'))) {
        line.chop(1);
    }
    line = trimmedOf(line, isWrapping);
    if (line.isEmpty()) {
        return std::nullopt;
    }
    return CleanupPrompt::leadingCharacters(line, 60);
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
