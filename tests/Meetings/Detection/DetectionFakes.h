/*
 * Provides doubles for the recorder, the toast display and the sleep function, so that a test
 * drives detection without audio, a screen or real waiting. Calls leave their traces in public
 * lists and fields, which the test reads back or sets beforehand to pose a state. A coroutine that
 * sleeps here stays suspended until the test releases it, so countdowns and polling loops advance
 * on demand.
 */
#pragma once

#include "Dictation/ToastPresenting.h"
#include "Meetings/MeetingRecorderControl.h"

#include "support/TestSupport.h"

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <chrono>
#include <memory>

// The recorder as the detector and the reminder see it.
class FakeRecorder final : public MeetingRecorderControl
{
public:
    struct Start
    {
        std::optional<QString> title;
        std::optional<QString> appName;
        std::optional<CalendarEvent> event;
    };

    MeetingRecorder::Phase phaseValue;
    bool starting = false;
    std::optional<CalendarEvent> linked;
    QList<Start> starts;
    int stops = 0;

    MeetingRecorder::Phase phase() const override { return phaseValue; }
    bool isStarting() const override { return starting; }
    std::optional<CalendarEvent> linkedEvent() const override { return linked; }
    // The body never suspends and a QCoro task starts running at once, so the phase is already
    // recording when the call returns.
    QCoro::Task<void> start(std::optional<QString> title, std::optional<QString> appName,
                            std::optional<CalendarEvent> event) override
    {
        starts.append({title, appName, event});
        phaseValue =
            MeetingRecorder::Phase::recording(QUuid::createUuid(), QDateTime::currentDateTimeUtc());
        linked = event;
        co_return;
    }
    QCoro::Task<void> stop() override
    {
        ++stops;
        phaseValue = MeetingRecorder::Phase::idle();
        linked.reset();
        co_return;
    }
    void record(const QUuid &id = QUuid::createUuid())
    {
        phaseValue = MeetingRecorder::Phase::recording(id, QDateTime::currentDateTimeUtc());
    }
};

class FakeToasts final : public ToastPresenting
{
public:
    struct Shown
    {
        QString message;
        QString button;
        // Unset for plain messages and for actions shown without a time limit, so a test can tell
        // the two kinds of offer apart.
        std::optional<double> lifetime;
        std::function<void()> action;
    };
    QList<Shown> shown;

    void showInfo(const QString &message) override { shown.append({message, {}, {}, {}}); }
    void showErrorMessage(const QString &message) override { shown.append({message, {}, {}, {}}); }
    void showAction(const QString &message, const QString &buttonTitle,
                    std::optional<double> lifetime, std::function<void()> action) override
    {
        shown.append({message, buttonTitle, lifetime, std::move(action)});
    }
    QStringList messages() const
    {
        QStringList list;
        for (const Shown &s : shown)
            list.append(s.message);
        return list;
    }
};

// Sleeps that end only when the test says so.
class FakeSleeper
{
public:
    struct Pending
    {
        std::chrono::milliseconds duration;
        std::shared_ptr<QPromise<void>> promise;
    };
    QList<Pending> pending;

    // The returned function holds a pointer to this sleeper, which therefore has to outlive
    // whoever calls it.
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> function()
    {
        return [this](std::chrono::milliseconds duration) { return sleep(this, duration); };
    }
    // Ends every pending sleep and lets the woken coroutines run.
    void wakeAll()
    {
        // The list is emptied before any promise finishes, so a sleep begun by a woken coroutine
        // lands in the new list and waits for the next wakeAll().
        const QList<Pending> woken = std::exchange(pending, {});
        for (const Pending &p : woken)
            p.promise->finish();
        TestSupport::waitUntil([] { return false; }, 50);
    }

private:
    // A static coroutine copies its parameters into its own frame, whereas a lambda coroutine
    // would reach its captures through a lambda object that may be gone on resumption.
    static QCoro::Task<void> sleep(FakeSleeper *self, std::chrono::milliseconds duration)
    {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        self->pending.append({duration, promise});
        QFuture<void> future = promise->future();
        co_await future;
    }
};
