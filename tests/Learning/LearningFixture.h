/*
 * Builds a SelfLearning engine that a test can steer: settings, dictionary and learning data live
 * as files in a temporary folder, while toasts, clock, front application and word test come from
 * members a test can set or read. The engine is handed callbacks that read those members when
 * called, so a change to `now`, `nonWords` or `frontApp` takes effect without a rebuild.
 */
#pragma once

#include "App/Settings/AppSettings.h"
#include "Dictation/ToastPresenting.h"
#include "Learning/LearningStore.h"
#include "Learning/SelfLearning.h"
#include "Support/Settings/UserDefaults.h"
#include "Text/DictionaryStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Toasts kept for inspection; an action toast's button can be pressed.
struct RecordingToasts : ToastPresenting
{
    struct Shown
    {
        QString message;
        QString button;
        bool error = false;
        std::function<void()> action;
    };
    void showInfo(const QString &message) override { shown.append({message, {}, false, {}}); }
    void showErrorMessage(const QString &message) override
    {
        shown.append({message, {}, true, {}});
    }
    // The duration is dropped; the action is kept and runs when a test calls it.
    void showAction(const QString &message, const QString &button, std::optional<double>,
                    std::function<void()> action) override
    {
        shown.append({message, button, false, std::move(action)});
    }
    QStringList messages() const
    {
        QStringList list;
        for (const Shown &toast : shown)
            list.append(toast.message);
        return list;
    }
    QList<Shown> shown;
};

// A learning engine over real files in a temporary folder, a word test
// that rejects the listed words, and a clock the test moves.
class LearningFixture : public ::testing::Test
{
protected:
    LearningFixture()
        : m_defaults(UserDefaults::atPath(m_dir.filePath(QStringLiteral("settings.json"))))
        , settings(m_defaults)
        , dictionary(m_dir.filePath(QStringLiteral("dictionary.json")), false)
        , store(m_dir.filePath(QStringLiteral("learning.json")))
    {
        rebuild();
    }

    void rebuild(SelfLearning::Distill distill = {})
    {
        SelfLearning::Desktop desktop;
        desktop.now = [this] { return now; };
        desktop.frontAppName = [this] { return frontApp; };
        desktop.appName = [](const QString &id) -> std::optional<QString> {
            if (id == QStringLiteral("org.gnome.TextEditor"))
                return QStringLiteral("Edytor tekstu");
            return std::nullopt;
        };
        // The old engine goes first, so that two engines are not attached to the same store and
        // toasts at once.
        engine.reset();
        engine = std::make_unique<SelfLearning>(
            settings, dictionary, store, toasts,
            [this](const QString &word) { return !nonWords.contains(word); }, std::move(distill),
            std::move(desktop));
    }

    const LearningData &data() const { return store.data(); }

    // The folder is declared first so that it exists before the files placed in it and is removed
    // after their owners are gone.
    QTemporaryDir m_dir;
    UserDefaults m_defaults;

public:
    AppSettings settings;
    DictionaryStore dictionary;
    LearningStore store;
    RecordingToasts toasts;
    // Anything not listed counts as a real word.
    QStringList nonWords{QStringLiteral("akme"), QStringLiteral("ekscel")};
    QDateTime now = QDateTime(QDate(2025, 5, 20), QTime(12, 0), Qt::UTC);
    std::optional<QString> frontApp;
    std::unique_ptr<SelfLearning> engine;
};
