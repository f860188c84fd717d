#include "Learning/TokenDiff.h"

#include "Support/TextCharacters.h"

#include <algorithm>
#include <vector>

namespace {

bool isPunctuationOrSymbol(char32_t c)
{
    return TextCharacters::isPunctuationSymbolOrSpace(c) &&
           QChar::category(c) != QChar::Separator_Space;
}

// Canonically equivalent texts compare equal.
QString canonical(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

} // namespace

QStringList TokenDiff::words(const QString &text)
{
    QStringList words;
    QString current;
    TextCharacters::forEach(text, [&](QStringView character) {
        if (TextCharacters::isWhiteSpace(character)) {
            if (!current.isEmpty())
                words.append(current);
            current.clear();
        } else {
            current.append(character);
        }
    });
    if (!current.isEmpty())
        words.append(current);
    return words;
}

QString TokenDiff::key(const QString &word)
{
    const QList<uint> scalars = word.toUcs4();
    qsizetype begin = 0;
    qsizetype end = scalars.size();
    while (begin < end && isPunctuationOrSymbol(scalars[begin]))
        ++begin;
    while (end > begin && isPunctuationOrSymbol(scalars[end - 1]))
        --end;
    const QString core = QString::fromUcs4(
        reinterpret_cast<const char32_t *>(scalars.constData()) + begin, end - begin);
    return canonical(core.toLower());
}

std::optional<QList<TokenDiff::Hunk>> TokenDiff::hunks(const QString &from, const QString &to)
{
    const QStringList a = words(from);
    const QStringList b = words(to);
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    if (n > maximumWords || m > maximumWords)
        return std::nullopt;
    QStringList ka, kb, ca, cb;
    for (const QString &word : a) {
        ka.append(key(word));
        ca.append(canonical(word));
    }
    for (const QString &word : b) {
        kb.append(key(word));
        cb.append(canonical(word));
    }
    // lcs[i][j]: longest common subsequence of keys from a[i] and b[j] on.
    const qsizetype width = m + 1;
    std::vector<int> lcs(std::size_t((n + 1) * width), 0);
    const auto at = [&](qsizetype i, qsizetype j) -> int & {
        return lcs[std::size_t(i * width + j)];
    };
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j)
            at(i, j) = ka[i] == kb[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    }

    QList<Hunk> result;
    QStringList run, pendingOld, pendingNew;
    const auto flushChange = [&] {
        if (!pendingOld.isEmpty() || !pendingNew.isEmpty())
            result.append(Change{pendingOld, pendingNew});
        pendingOld.clear();
        pendingNew.clear();
    };
    const auto flushRun = [&] {
        if (!run.isEmpty())
            result.append(Equal{run});
        run.clear();
    };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && ka[i] == kb[j]) {
            flushChange();
            if (ca[i] == cb[j]) {
                run.append(b[j]);
            } else {
                flushRun();
                result.append(Change{{a[i]}, {b[j]}});
            }
            ++i;
            ++j;
        } else if (i < n && (j == m || at(i + 1, j) > at(i, j + 1))) {
            flushRun();
            pendingOld.append(a[i++]);
        } else {
            flushRun();
            pendingNew.append(b[j++]);
        }
    }
    flushChange();
    flushRun();
    return result;
}

double TokenDiff::similarity(const QList<Hunk> &hunks, qsizetype oldCount, qsizetype newCount)
{
    const qsizetype larger = std::max(oldCount, newCount);
    if (larger < 1)
        return 1.0;
    if (hunks.isEmpty())
        return 0.0;
    qsizetype kept = 0;
    for (const Hunk &hunk : hunks) {
        if (const auto *equal = std::get_if<Equal>(&hunk)) {
            kept += equal->words.size();
        } else {
            const auto &change = std::get<Change>(hunk);
            if (change.oldWords.size() == 1 && change.newWords.size() == 1 &&
                key(change.oldWords[0]) == key(change.newWords[0]))
                ++kept;
        }
    }
    return double(kept) / double(larger);
}
