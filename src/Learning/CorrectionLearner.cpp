#include "Learning/CorrectionLearner.h"

#include <QList>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

QList<uint> foldedCodePoints(const QString &word)
{
    return CorrectionLearner::folded(word).toUcs4();
}

qsizetype editDistance(const QList<uint> &a, const QList<uint> &b)
{
    std::vector<qsizetype> previous(b.size() + 1);
    std::iota(previous.begin(), previous.end(), 0);
    std::vector<qsizetype> current(b.size() + 1);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

} // namespace

QString CorrectionLearner::folded(const QString &word)
{
    const QString decomposed = word.toLower()
                                   .replace(QChar(0x0142), QLatin1Char('l'))
                                   .normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (const uint codePoint : decomposed.toUcs4()) {
        const char32_t c = char32_t(codePoint);
        const QChar::Category category = QChar::category(c);
        const bool mark = category == QChar::Mark_NonSpacing ||
                          category == QChar::Mark_SpacingCombining ||
                          category == QChar::Mark_Enclosing;
        if (!mark && !QChar::isSpace(c))
            result.append(QString::fromUcs4(&c, 1));
    }
    return result;
}

bool CorrectionLearner::isSameWord(const QString &a, const QString &b)
{
    const QList<uint> left = foldedCodePoints(a);
    const QList<uint> right = foldedCodePoints(b);
    if (left == right)
        return true;
    const qsizetype shorter = std::min(left.size(), right.size());
    if (shorter <= 3 || std::abs(left.size() - right.size()) > 2)
        return false;
    const auto mismatch = std::mismatch(left.begin(), left.begin() + shorter, right.begin());
    const qsizetype common = mismatch.first - left.begin();
    return common >= shorter - 1;
}

double CorrectionLearner::normalizedDistance(const QString &a, const QString &b)
{
    const QList<uint> left = foldedCodePoints(a);
    const QList<uint> right = foldedCodePoints(b);
    const qsizetype longer = std::max(left.size(), right.size());
    if (longer == 0)
        return 0;
    return double(editDistance(left, right)) / double(longer);
}
