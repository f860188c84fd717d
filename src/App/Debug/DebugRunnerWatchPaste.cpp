#include "App/Debug/DebugRunner.h"

#include "App/AppState.h"
#include "App/SingleInstance.h"
#include "Learning/EditWatcher.h"
#include "Learning/LearningStore.h"
#include "Learning/SelfLearning.h"
#include "Output/OutputSettings.h"
#include "Output/TextOutput.h"
#include "Platform/Accessibility/AccessibilityWatcher.h"
#include "Support/Clock/ContinuousClock.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QProcessEnvironment>

#include <chrono>

namespace {

using namespace std::chrono_literals;

QJsonObject learningReport(const LearningData &data)
{
    QJsonArray candidates;
    for (const LearningCandidate &candidate : data.candidates)
        candidates.append(QJsonObject{{QStringLiteral("misheard"), candidate.pair.misheard},
                                      {QStringLiteral("correct"), candidate.pair.correct},
                                      {QStringLiteral("count"), candidate.count}});
    QJsonArray learned;
    for (const LearnedTerm &term : data.learned)
        learned.append(QJsonObject{{QStringLiteral("misheard"), term.pair.misheard},
                                   {QStringLiteral("correct"), term.pair.correct},
                                   {QStringLiteral("rule"), term.ruleID.has_value()}});
    return {{QStringLiteral("candidates"), candidates},
            {QStringLiteral("learned"), learned},
            {QStringLiteral("styleSamples"), data.styleSamples.size()}};
}

// Pasted unchanged; the user's clipboard comes back 2 s later.
OutputSettings pasteSettings()
{
    OutputSettings settings;
    settings.restoreClipboard = true;
    settings.restoreDelay = 2000ms;
    settings.trailingSpace = false;
    settings.suffix.clear();
    return settings;
}

} // namespace

QCoro::Task<int> DebugRunner::watchPaste(QString text)
{
    // The running copy rewrites the learning file whole after every change:
    // two writers would drop each other's lessons.
    if (SingleInstance::anotherCopyAnswers(QProcessEnvironment::systemEnvironment())) {
        emit(error(QStringLiteral("Velmora is running: quit it first, --watch-paste learns in "
                                  "the same learning file")));
        co_return 1;
    }
    if (!AccessibilityWatcher::accessibilityBusEnabled()) {
        emit(error(QStringLiteral("Accessibility not granted for this binary")));
        co_return 1;
    }
    EditWatcher watcher(
        m_state.selfLearning(), [] { return true; }, [] { return QStringList(); },
        m_state.watcherEnvironment());
    watcher.prepare();
    auto settling = continuousSleep(2s);
    co_await settling;
    auto snapshotting = watcher.willPaste();
    co_await snapshotting;
    TextOutput &output = m_state.output();
    auto delivering = output.deliver(text, pasteSettings(), output.pasteTarget());
    const OutputResult outcome = co_await delivering;
    if (outcome.failure) {
        emit(error(QStringLiteral("Paste failed")));
        co_return 1;
    }
    watcher.didPaste(text);
    emitLine(
        {{QStringLiteral("pasted"), true}, {QStringLiteral("watching"), watcher.isFollowing()}});
    while (watcher.isFollowing()) {
        auto stopping = qCoro(&watcher, &EditWatcher::stoppedFollowing);
        co_await stopping;
    }
    emit(learningReport(m_state.learningStore().data()));
    co_return 0;
}
