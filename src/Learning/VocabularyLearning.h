#pragma once

#include "Dictation/DictationEnvironment.h"

#include <functional>

class AppSettings;
class DictionaryStore;
class ToastPresenting;

// What dictation learns until the learning engine arrives: a word spelled
// out that is only another form of the heard word goes into the user's
// vocabulary; any other spelled pair is logged and kept for that engine.
// Nothing is learned for the AI prompt yet. Main thread only.
class VocabularyLearning : public CorrectionLearning
{
public:
    VocabularyLearning(AppSettings &settings, DictionaryStore &dictionary, ToastPresenting &toasts);

    // The "learning.enabled" setting.
    bool isEnabled() const override;
    void learn(const QList<SpellingDetector::Spelled> &spelled) override;
    LearningPromptContext promptContext() const override;

private:
    void addToVocabulary(const QString &word);

    AppSettings &m_settings;
    DictionaryStore &m_dictionary;
    ToastPresenting &m_toasts;
};

// Follows no edits: the edit watcher is not part of this build.
class IdlePasteWatcher : public PasteWatching
{
public:
    void prepare() override {}
    QCoro::Task<> willPaste() override;
    void didPaste(const QString &) override {}
    void flush() override {}
};
