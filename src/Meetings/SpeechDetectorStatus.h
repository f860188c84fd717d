#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The meeting voice detector's model as the interface shows it, and the
// load ahead of the first meeting. Main thread only.
class SpeechDetectorStatus : public QObject
{
    Q_OBJECT
public:
    struct State
    {
        enum class Kind { missing, loading, ready, failed };
        Kind kind = Kind::missing;
        QString message; // for failed: the load error's description

        static State missing() { return {Kind::missing, {}}; }
        static State loading() { return {Kind::loading, {}}; }
        static State ready() { return {Kind::ready, {}}; }
        static State failed(QString message) { return {Kind::failed, std::move(message)}; }
        bool operator==(const State &) const = default;
    };
    // Makes the detector ready; throws its error.
    using Load = std::function<QCoro::Task<void>()>;

    // A pinned state (the design preview's) never changes.
    explicit SpeechDetectorStatus(Load load, std::optional<State> pinned = std::nullopt,
                                  QObject *parent = nullptr);

    const State &state() const { return m_state; }
    bool isPinned() const { return m_isPinned; }

    // Returns at once while loading or ready.
    QCoro::Task<void> prewarm();

Q_SIGNALS:
    void stateChanged();

private:
    void setState(State state);

    State m_state;
    const Load m_load;
    const bool m_isPinned;
};
