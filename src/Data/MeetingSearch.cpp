#include "Data/MeetingSearch.h"

namespace MeetingSearch {

QString fold(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) {
            bare.append(c);
        }
    }
    QString folded = bare.toCaseFolded().toLower().normalized(QString::NormalizationForm_C);
    folded.replace(QChar(0x0142), QLatin1Char('l'));
    return folded;
}

QString foldQuery(const QString &query)
{
    return fold(query.trimmed());
}

QString transcript(const QList<QString> &texts)
{
    QString result;
    for (const QString &text : texts) {
        result += QLatin1Char(' ');
        result += fold(text);
    }
    return result;
}

} // namespace MeetingSearch
