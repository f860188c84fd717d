#pragma once

#include "App/AppState.h"
#include "Learning/LearningStore.h"

#include "support/TestSupport.h"
#include "support/WaylandField.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>

// The steps the Wayland sessions' dictation tests share (sway's and GNOME's).
namespace WaylandDictationSteps {

// Whether the learning engine holds `misheard` as `correct`, learned or
// still a candidate.
inline bool learned(const AppState &state, const QString &misheard, const QString &correct)
{
    const LearningData &data = state.learningStore().data();
    const auto isThePair = [&](const auto &entry) {
        return entry.pair.misheard == misheard && entry.pair.correct == correct;
    };
    return std::any_of(data.candidates.begin(), data.candidates.end(), isThePair) ||
           std::any_of(data.learned.begin(), data.learned.end(), isThePair);
}

// The accessibility bus names `pid` as the program in front.
inline bool waitForFront(const AppState &state, qint64 pid)
{
    const auto front = state.frontApplication();
    return TestSupport::waitUntil(
        [&] {
            const std::optional<FrontApp> app = front();
            return app && app->pid == pid;
        },
        20000);
}

// Once `pasted` stands in `field` under the paste's watch, the user retypes
// its first `word` as `replacement` and, the edit kept a moment, goes on in
// another program (`other`, started here), which ends the watch.
inline void retypeThenLeave(AppState &state, WaylandField &field, WaylandField &other,
                            const QString &pasted, const QString &word, const QString &replacement)
{
    ASSERT_TRUE(field.waitForText(pasted, 20000)) << field.text().toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return state.pasteWatcher().isWatching(); }, 20000));
    const int at = int(pasted.indexOf(word));
    field.select(at, at + int(word.size()));
    field.insert(replacement);
    ASSERT_TRUE(field.waitForText(QString(pasted).replace(at, word.size(), replacement)));
    QTest::qWait(1500); // the edit stands
    ASSERT_TRUE(other.start());
}

} // namespace WaylandDictationSteps
