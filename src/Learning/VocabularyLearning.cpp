/*
 * Filters spelled pairs down to those that are another form of the heard word, and stores these
 * through the dictionary, with a toast for the user. The setting is read on each call of learn, so
 * a change takes effect at once. The paste watcher at the end has nothing to do and finishes
 * straight away.
 */
#include "Learning/VocabularyLearning.h"

#include "App/AppSettings.h"
#include "App/Log.h"
#include "Dictation/ToastPresenting.h"
#include "Learning/CorrectionLearner.h"
#include "Learning/LearningLog.h"
#include "Text/DictionaryStore.h"

#include <QCoreApplication>

VocabularyLearning::VocabularyLearning(AppSettings &settings, DictionaryStore &dictionary,
                                       ToastPresenting &toasts)
    : m_settings(settings)
    , m_dictionary(dictionary)
    , m_toasts(toasts)
{}

bool VocabularyLearning::isEnabled() const
{
    return m_settings.learningEnabled();
}

void VocabularyLearning::learn(const QList<SpellingDetector::Spelled> &spelled)
{
    if (!isEnabled())
        return;
    // Each pair is judged and saved on its own, so a failed save does not stop the pairs after it.
    for (const SpellingDetector::Spelled &pair : spelled) {
        if (CorrectionLearner::isSameWord(pair.heard, pair.spelled)) {
            addToVocabulary(pair.spelled);
        } else {
            qCInfo(Log::learning(),
                   "Spelled correction %s -> %s not learned: corrections need the learning engine",
                   qUtf8Printable(Log::redacted(pair.heard)),
                   qUtf8Printable(Log::redacted(pair.spelled)));
        }
    }
}

LearningPromptContext VocabularyLearning::promptContext() const
{
    return LearningPromptContext::none();
}

void VocabularyLearning::addToVocabulary(const QString &word)
{
    // A merge count of zero ends here, with no commit and no toast. The toast waits for a commit
    // without an error, so it never announces a word that was not saved.
    if (m_dictionary.mergeVocabulary({word}) == 0)
        return;
    if (const std::optional<QString> error = m_dictionary.commit()) {
        qCWarning(Log::learning(), "Spelled word not saved: %s", qUtf8Printable(*error));
        return;
    }
    if (m_settings.learningNotifications())
        m_toasts.showInfo(
            QCoreApplication::translate("VocabularyLearning", "Dodano do słownika: ") + word);
}

QCoro::Task<> IdlePasteWatcher::willPaste()
{
    // Makes the function a coroutine, which is what produces the returned task.
    co_return;
}
