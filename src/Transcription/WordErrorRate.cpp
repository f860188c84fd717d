#include "Transcription/WordErrorRate.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

QString foldedPiece(QStringView text)
{
    const QString decomposed =
        text.toString().toCaseFolded().normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) {
            stripped.append(c);
        }
    }
    return stripped.normalized(QString::NormalizationForm_C).toLower();
}

// Qt normalizes in place, moving the rest of the text at each change: a
// long text goes in short pieces cut at spaces, which no normalization
// crosses, so that each move stays short.
QString folded(const QString &text)
{
    constexpr qsizetype piece = 1024;
    QString result;
    result.reserve(text.size());
    for (qsizetype begin = 0; begin < text.size();) {
        qsizetype end = std::min(text.size(), begin + piece);
        if (end < text.size()) {
            const qsizetype space = text.lastIndexOf(QLatin1Char(' '), end);
            end = space > begin ? space : end;
            while (end < text.size() && text.at(end) != QLatin1Char(' '))
                ++end;
        }
        result += foldedPiece(QStringView(text).mid(begin, end - begin));
        begin = end;
    }
    return result;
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

QString normalized(const QString &text)
{
    QString normal = folded(text);
    normal.replace(QChar(0x0142), QLatin1Char('l'));
    return normal;
}

// Each word of a normalized text as a view of it, without the apostrophes
// at its ends: a long text makes no string per word.
template<typename Use>
void forEachWord(const QString &normal, Use &&use)
{
    const auto take = [&](qsizetype begin, qsizetype end) {
        while (begin < end && normal.at(begin) == QLatin1Char('\''))
            ++begin;
        while (end > begin && normal.at(end - 1) == QLatin1Char('\''))
            --end;
        if (end > begin)
            use(QStringView(normal).mid(begin, end - begin));
    };
    qsizetype begin = 0;
    qsizetype at = 0;
    while (at < normal.size()) {
        char32_t scalar = normal.at(at).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(scalar) && at + 1 < normal.size() &&
            normal.at(at + 1).isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(normal.at(at), normal.at(at + 1));
            width = 2;
        }
        if (!extendsWord(scalar)) {
            take(begin, at);
            begin = at + width;
        }
        at += width;
    }
    take(begin, normal.size());
}

} // namespace

QStringList WordErrorRate::tokens(const QString &text)
{
    QStringList words;
    forEachWord(normalized(text), [&words](QStringView word) { words.append(word.toString()); });
    return words;
}

namespace {

// Each word as a number, the same for equal words; the views point into
// texts that outlive the numbers.
std::vector<int> numbered(const QString &normal, QHash<QStringView, int> &numbers)
{
    std::vector<int> result;
    forEachWord(normal, [&](QStringView word) {
        auto found = numbers.constFind(word);
        if (found == numbers.constEnd())
            found = numbers.insert(word, int(numbers.size()));
        result.push_back(*found);
    });
    return result;
}

struct Cell
{
    int cost = 0;
    int substitutions = 0;
    int deletions = 0;
    int insertions = 0;
};

constexpr int unreachable = std::numeric_limits<int>::max() / 2;

// The alignment of least cost among those that stay within `band` words of
// the diagonal: the true one when every alignment leaving the band costs
// more, since each step off the diagonal costs one. Two rows of the band at
// a time, each holding only its columns that exist: a band wider than the
// hypothesis costs no more than the hypothesis's words per row, however far
// apart the lengths are. Among equal costs a match or substitution comes
// first, then a deletion: the choice of a back-trace that starts from the
// end.
Cell banded(const std::vector<int> &r, const std::vector<int> &h, qint64 band)
{
    const qint64 n = qint64(r.size());
    const qint64 m = qint64(h.size());
    const auto low = [band](qint64 i) { return std::max<qint64>(0, i - band); };
    const auto high = [band, m](qint64 i) { return std::min(m, i + band); };
    const qint64 width = std::min(2 * band + 1, m + 1);
    // Column j of row i is at j - low(i).
    std::vector<Cell> previous(std::size_t(width), Cell{unreachable});
    std::vector<Cell> current(std::size_t(width), Cell{unreachable});
    for (qint64 j = 0; j <= high(0); ++j)
        previous[std::size_t(j)] = Cell{int(j), 0, 0, int(j)};
    for (qint64 i = 1; i <= n; ++i) {
        const qint64 first = low(i);
        const qint64 last = high(i);
        const qint64 above0 = low(i - 1);
        const qint64 aboveLast = high(i - 1);
        const auto fromAbove = [&](qint64 j) -> const Cell * {
            return j >= above0 && j <= aboveLast ? &previous[std::size_t(j - above0)] : nullptr;
        };
        for (qint64 j = first; j <= last; ++j) {
            Cell &cell = current[std::size_t(j - first)];
            if (j == 0) {
                cell = Cell{int(i), 0, int(i), 0};
                continue;
            }
            const int miss = r[std::size_t(i - 1)] == h[std::size_t(j - 1)] ? 0 : 1;
            const Cell *diagonal = fromAbove(j - 1);
            const Cell *above = fromAbove(j);
            const Cell *left = j > first ? &current[std::size_t(j - 1 - first)] : nullptr;
            const int viaDiagonal = diagonal ? diagonal->cost + miss : unreachable;
            const int viaAbove = above ? above->cost + 1 : unreachable;
            const int viaLeft = left ? left->cost + 1 : unreachable;
            const int best = std::min({viaDiagonal, viaAbove, viaLeft});
            Cell chosen;
            if (diagonal && viaDiagonal == best) {
                chosen = *diagonal;
                chosen.substitutions += miss;
            } else if (above && viaAbove == best) {
                chosen = *above;
                ++chosen.deletions;
            } else if (left) {
                chosen = *left;
                ++chosen.insertions;
            }
            chosen.cost = std::min(best, unreachable);
            cell = chosen;
        }
        std::swap(previous, current);
    }
    return previous[std::size_t(m - low(n))];
}

} // namespace

std::optional<WordErrorRate> WordErrorRate::compute(const QString &reference,
                                                    const QString &hypothesis, qint64 comparisons)
{
    const QString referenceText = normalized(reference);
    const QString hypothesisText = normalized(hypothesis);
    QHash<QStringView, int> numbers;
    const std::vector<int> r = numbered(referenceText, numbers);
    const std::vector<int> h = numbered(hypothesisText, numbers);
    const auto n = static_cast<qint64>(r.size());
    const auto m = static_cast<qint64>(h.size());
    if (n == 0) {
        return WordErrorRate{0, 0, static_cast<int>(m), 0};
    }
    if (m == 0) {
        return WordErrorRate{0, static_cast<int>(n), 0, static_cast<int>(n)};
    }
    // The band widens until no alignment leaving it could be as good: one
    // that reaches `band + 1` words off the diagonal and comes back to the
    // end costs at least 2 (band + 1) - |n - m|.
    const qint64 widest = std::max(n, m);
    const qint64 apart = std::abs(n - m);
    qint64 band = std::min(widest, apart + 16);
    qint64 spent = 0;
    for (;;) {
        spent += n * std::min(2 * band + 1, m + 1);
        if (spent > comparisons) {
            return std::nullopt;
        }
        const Cell found = banded(r, h, band);
        if (found.cost < 2 * (band + 1) - apart || band == widest) {
            return WordErrorRate{found.substitutions, found.deletions, found.insertions,
                                 static_cast<int>(n)};
        }
        // Straight to a band that accepts the cost found, as no wider band
        // finds more; but at most four times as wide, since a narrow band
        // may overestimate it by far.
        const qint64 accepting = (qint64(found.cost) + apart) / 2 + 1;
        band = std::min(widest, std::max(band * 2, std::min(accepting, band * 4)));
    }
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
