#include "Data/MeetingSearch.h"

#include <unicode/unorm2.h>
#include <unicode/uset.h>

#include <algorithm>
#include <memory>

namespace MeetingSearch {
namespace {

// ICU's canonical normalizers, limited to the characters that Qt's own
// Unicode tables know, so that folded texts stay what Qt's normalization
// made of them (ICU's cost is linear, Qt's grows with the square of the
// length). Built once, read-only afterwards, shared between threads.
class Normalizers
{
public:
    static const Normalizers &shared()
    {
        static const Normalizers normalizers;
        return normalizers;
    }

    const UNormalizer2 *decomposing() const { return m_decomposing.get(); }
    const UNormalizer2 *composing() const { return m_composing.get(); }

    // Qt composes a character outside the basic plane onto its starter but
    // then skips the unit after it; texts holding one keep Qt's composition.
    bool needsQtComposition(const QString &text) const
    {
        if (!m_composing) {
            return true;
        }
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate() &&
                uset_contains(m_supplementarySeconds.get(),
                              UChar32(QChar::surrogateToUcs4(text.at(i), text.at(i + 1))))) {
                return true;
            }
        }
        return false;
    }

private:
    struct CloseSet
    {
        void operator()(USet *set) const { uset_close(set); }
    };
    struct CloseNormalizer
    {
        void operator()(UNormalizer2 *normalizer) const { unorm2_close(normalizer); }
    };

    Normalizers()
        : m_known(knownToQt())
    {
        UErrorCode status = U_ZERO_ERROR;
        m_decomposing.reset(
            unorm2_openFiltered(unorm2_getNFDInstance(&status), m_known.get(), &status));
        m_composing.reset(
            unorm2_openFiltered(unorm2_getNFCInstance(&status), m_known.get(), &status));
        m_supplementarySeconds.reset(
            uset_openPattern(u"[[:NFC_QC=M:]&[\\U00010000-\\U0010FFFF]]", -1, &status));
        if (U_FAILURE(status)) {
            // Without ICU's data every text is normalized by Qt: slower, same result.
            qWarning("Unicode normalization by ICU is unavailable: %s", u_errorName(status));
            m_decomposing.reset();
            m_composing.reset();
            return;
        }
        uset_freeze(m_supplementarySeconds.get());
    }

    static std::unique_ptr<USet, CloseSet> knownToQt()
    {
        std::unique_ptr<USet, CloseSet> set(uset_openEmpty());
        char32_t first = 0;
        bool inRun = false;
        for (char32_t c = 0; c <= QChar::LastValidCodePoint + 1; ++c) {
            const bool known = c <= QChar::LastValidCodePoint &&
                               QChar::unicodeVersion(c) != QChar::Unicode_Unassigned;
            if (known && !inRun) {
                first = c;
            } else if (!known && inRun) {
                uset_addRange(set.get(), UChar32(first), UChar32(c - 1));
            }
            inRun = known;
        }
        uset_freeze(set.get());
        return set;
    }

    std::unique_ptr<USet, CloseSet> m_known;
    std::unique_ptr<UNormalizer2, CloseNormalizer> m_decomposing;
    std::unique_ptr<UNormalizer2, CloseNormalizer> m_composing;
    std::unique_ptr<USet, CloseSet> m_supplementarySeconds;
};

// By ICU when it can, else by Qt.
QString normalized(const UNormalizer2 *normalizer, const QString &text,
                   QString::NormalizationForm form)
{
    if (!normalizer) {
        return text.normalized(form);
    }
    const auto *source = reinterpret_cast<const UChar *>(text.utf16());
    UErrorCode status = U_ZERO_ERROR;
    const int32_t sourceLength = int32_t(text.size());
    if (unorm2_isNormalized(normalizer, source, sourceLength, &status) && U_SUCCESS(status)) {
        return text;
    }
    QString result(text.size() + text.size() / 2 + 8, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    int32_t length =
        unorm2_normalize(normalizer, source, sourceLength, reinterpret_cast<UChar *>(result.data()),
                         int32_t(result.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        result.resize(length);
        status = U_ZERO_ERROR;
        length = unorm2_normalize(normalizer, source, sourceLength,
                                  reinterpret_cast<UChar *>(result.data()), int32_t(result.size()),
                                  &status);
    }
    if (U_FAILURE(status)) {
        return text.normalized(form);
    }
    result.truncate(length);
    return result;
}

// Qt converts case one code point at a time but moves the rest of the
// string for every mapping that grows it (ß to ss); run on pieces of
// bounded size, the cost stays linear. (Lone surrogates, which no decoded
// text holds, may come out otherwise than from one whole conversion.)
template<typename Convert>
QString inPieces(const QString &text, Convert convert)
{
    constexpr qsizetype piece = 1024;
    if (text.size() <= piece) {
        return convert(text);
    }
    QString result;
    result.reserve(text.size());
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = std::min(start + piece, text.size());
        if (end < text.size() && text.at(end - 1).isHighSurrogate()) {
            ++end; // a piece never ends on a high surrogate
        }
        result += convert(text.sliced(start, end - start));
        start = end;
    }
    return result;
}

QString caseFoldedLower(const QString &text)
{
    const QString folded = inPieces(text, [](const QString &part) { return part.toCaseFolded(); });
    return inPieces(folded, [](const QString &part) { return part.toLower(); });
}

} // namespace

QString fold(const QString &text)
{
    const Normalizers &normalizers = Normalizers::shared();
    QString bare = normalized(normalizers.decomposing(), text, QString::NormalizationForm_D);
    // Marks go one UTF-16 unit at a time: a mark outside the basic plane
    // is two surrogates, neither of them a mark, and stays.
    bare.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    const QString lower = caseFoldedLower(bare);
    QString folded = normalizers.needsQtComposition(lower)
                         ? lower.normalized(QString::NormalizationForm_C)
                         : normalized(normalizers.composing(), lower, QString::NormalizationForm_C);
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
