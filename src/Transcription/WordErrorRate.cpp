#include "Transcription/WordErrorRate.h"

#include <cmath>
#include <vector>

namespace {

QString folded(const QString &text)
{
    const QString decomposed = text.toCaseFolded().normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) {
            stripped.append(c);
        }
    }
    return stripped.normalized(QString::NormalizationForm_C).toLower();
}

bool extendsWord(char32_t scalar)
{
    if (scalar == U'\'') {
        return true;
    }
    switch (QChar::category(scalar)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return QChar::isLetterOrNumber(scalar);
    }
}

void finishWord(QString &word, QStringList &words)
{
    qsizetype begin = 0;
    qsizetype end = word.size();
    while (begin < end && word.at(begin) == QLatin1Char('\'')) {
        ++begin;
    }
    while (end > begin && word.at(end - 1) == QLatin1Char('\'')) {
        --end;
    }
    if (end > begin) {
        words.append(word.mid(begin, end - begin));
    }
    word.clear();
}

} // namespace

QStringList WordErrorRate::tokens(const QString &text)
{
    QString normal = folded(text);
    normal.replace(QChar(0x0142), QLatin1Char('l'));
    QStringList words;
    QString word;
    for (const char32_t scalar : normal.toUcs4()) {
        if (extendsWord(scalar)) {
            word.append(QString::fromUcs4(&scalar, 1));
        } else {
            finishWord(word, words);
        }
    }
    finishWord(word, words);
    return words;
}

WordErrorRate WordErrorRate::compute(const QString &reference, const QString &hypothesis)
{
    const QStringList r = tokens(reference);
    const QStringList h = tokens(hypothesis);
    const auto n = static_cast<std::size_t>(r.size());
    const auto m = static_cast<std::size_t>(h.size());
    if (n == 0) {
        return {0, 0, static_cast<int>(m), 0};
    }
    if (m == 0) {
        return {0, static_cast<int>(n), 0, static_cast<int>(n)};
    }
    std::vector<std::vector<int>> cell(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = 0; i <= n; ++i) {
        cell[i][0] = static_cast<int>(i);
    }
    for (std::size_t j = 0; j <= m; ++j) {
        cell[0][j] = static_cast<int>(j);
    }
    const auto cost = [&](std::size_t i, std::size_t j) { return r[i - 1] == h[j - 1] ? 0 : 1; };
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            cell[i][j] = std::min({cell[i - 1][j] + 1, cell[i][j - 1] + 1,
                                   cell[i - 1][j - 1] + cost(i, j)});
        }
    }
    WordErrorRate result{0, 0, 0, static_cast<int>(n)};
    std::size_t i = n;
    std::size_t j = m;
    while (i > 0 || j > 0) {
        if (i > 0 && j > 0 && cell[i][j] == cell[i - 1][j - 1] + cost(i, j)) {
            result.substitutions += cost(i, j);
            --i;
            --j;
        } else if (i > 0 && (j == 0 || cell[i][j] == cell[i - 1][j] + 1)) {
            ++result.deletions;
            --i;
        } else {
            ++result.insertions;
            --j;
        }
    }
    return result;
}

double WordErrorRate::percent() const
{
    const int errors = substitutions + deletions + insertions;
    double rate = 0;
    if (words > 0) {
        rate = static_cast<double>(errors) / words;
    } else if (errors > 0) {
        rate = 1;
    }
    return std::round(rate * 1000.0) / 10.0;
}
