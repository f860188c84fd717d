/*
 * Checks words against the Hunspell dictionaries found on the system. One process-wide Checker,
 * built on first use, owns the dictionaries and the mutex that guards them; preload only forces
 * that construction on a pool thread. A word is stripped, split at whitespace and offered to each
 * dictionary in turn until one knows all its parts.
 */
#include "Learning/WordChecker.h"

#include "Learning/CorrectionLearner.h"

#include "Support/TextCharacters.h"
#include "Support/WorkerPool.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <hunspell.hxx>
#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr char dictionaryFolder[] = "/usr/share/hunspell/";

struct Candidate
{
    const char *code;
    const char *dictionary;
};
// The order fixes both the result of languages() and the order in which dictionaries are asked.
constexpr Candidate candidates[] = {{"pl", "pl_PL"}, {"en", "en_US"}};

struct ConverterClose
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};

// One dictionary with the converter into its own encoding.
class Dictionary
{
public:
    Dictionary(const QString &aff, const QString &dic)
        : m_hunspell(aff.toLocal8Bit().constData(), dic.toLocal8Bit().constData())
    {
        UErrorCode status = U_ZERO_ERROR;
        // The encoding name comes from the loaded dictionary, so m_hunspell has to be built before
        // the converter is opened. If opening fails the converter stays null, and knows() then
        // answers false for every word.
        m_converter.reset(ucnv_open(m_hunspell.get_dict_encoding().c_str(), &status));
        if (U_FAILURE(status))
            m_converter.reset();
        else
            ucnv_setFromUCallBack(m_converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr,
                                  nullptr, &status);
    }

    // False too when the word cannot be written in the dictionary's encoding.
    bool knows(const QString &word)
    {
        if (!m_converter)
            return false;
        // Four bytes for each UTF-16 unit plus four spare: a 5-unit word gets 24. A result that
        // still does not fit comes back as a failure status, so the word counts as unknown.
        std::string encoded(std::size_t(word.size()) * 4 + 4, '\0');
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetFromUnicode(m_converter.get());
        const int32_t length = ucnv_fromUChars(
            m_converter.get(), encoded.data(), int32_t(encoded.size()),
            reinterpret_cast<const UChar *>(word.utf16()), int32_t(word.size()), &status);
        if (U_FAILURE(status))
            return false;
        // Cuts the unused zero bytes, which would otherwise be part of the string given to
        // Hunspell.
        encoded.resize(std::size_t(length));
        return m_hunspell.spell(encoded);
    }

    // All words must be known to this one dictionary; a phrase with one word known only in Polish
    // and another only in English fails. An empty list gives true.
    bool knowsAll(const QStringList &words)
    {
        return std::all_of(words.begin(), words.end(),
                           [this](const QString &word) { return knows(word); });
    }

private:
    Hunspell m_hunspell;
    std::unique_ptr<UConverter, ConverterClose> m_converter;
};

struct Checker
{
    QStringList languages;
    std::vector<std::unique_ptr<Dictionary>> dictionaries;
    // Hunspell promises nothing about calls from several threads at once.
    std::mutex mutex;

    Checker()
    {
        for (const Candidate &candidate : candidates) {
            const QString base =
                QLatin1String(dictionaryFolder) + QLatin1String(candidate.dictionary);
            const QString aff = base + QStringLiteral(".aff");
            const QString dic = base + QStringLiteral(".dic");
            // Both files are needed. A language is listed only together with its dictionary, so
            // the two lists stay parallel.
            if (!QFileInfo::exists(aff) || !QFileInfo::exists(dic))
                continue;
            languages.append(QLatin1String(candidate.code));
            dictionaries.push_back(std::make_unique<Dictionary>(aff, dic));
        }
    }
};

Checker &checker()
{
    // Initialisation of a function-local static is thread-safe: a check that arrives during
    // preload waits for it and does not read the files again.
    static Checker instance;
    return instance;
}

bool hasLetter(const QString &text)
{
    // Works on whole code points, so a letter stored as a surrogate pair counts too.
    const QList<uint> scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), [](uint c) { return QChar::isLetter(c); });
}

} // namespace

namespace WordChecker {

QStringList languages()
{
    return checker().languages;
}

void preload()
{
    WorkerPool::run([] { checker(); });
}

bool isRealWord(const QString &word)
{
    const QString text = CorrectionLearner::stripped(word);
    // These cases are settled before checker() is touched, so they never wait for the dictionaries
    // to load.
    if (TextCharacters::count(text) <= 1 || !hasLetter(text))
        return true;
    Checker &spelling = checker();
    if (spelling.dictionaries.empty())
        return true;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = text.split(space, Qt::SkipEmptyParts);
    // Held over the whole loop, since spell and the converter's state are both used inside it.
    const std::lock_guard lock(spelling.mutex);
    for (const auto &dictionary : spelling.dictionaries) {
        if (dictionary->knowsAll(words))
            return true;
    }
    return false;
}

} // namespace WordChecker
