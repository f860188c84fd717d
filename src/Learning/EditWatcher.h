#pragma once

#include "Dictation/DictationEnvironment.h"
#include "Learning/AXText.h"
#include "Learning/EditSpan.h"
#include "Support/WorkerDeadline.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The application whose window is active.
struct FrontApp
{
    qint64 pid = 0;
    std::optional<QString> bundleID;
    std::optional<QString> name;
    // The active window itself, when the desktop names it.
    std::optional<quint64> window;
    bool operator==(const FrontApp &) const = default;
};

// Follows the field a dictation was pasted into through the accessibility
// bus, keeps finding the pasted text while the user edits it, and hands the
// delivered text and the user's version to the learning engine once the
// user is done. Also arms a voice fix: words of the previous paste selected
// and dictated over. Main thread; every accessibility read runs on the
// worker under a deadline.
class EditWatcher : public QObject, public PasteWatching
{
    Q_OBJECT
public:
    using Milliseconds = std::chrono::milliseconds;

    // What the watcher sees of the desktop; the worker and the learning
    // engine outlive the watcher.
    struct Environment
    {
        AXWorker *accessibility = nullptr;
        // Whether other applications' fields can be read at all.
        std::function<bool()> isTrusted;
        std::function<std::optional<FrontApp>()> frontApp;
        qint64 ownPid = 0;
        // Sleeps and the monotonic clock; tests run them on a clock of their own.
        std::function<QCoro::Task<>(Milliseconds)> sleep;
        std::function<Milliseconds()> now;
    };

    static constexpr Milliseconds firstSettle{500};
    static constexpr Milliseconds secondSettle{1200};
    // The pasted text is looked for every `secondSettle` until this bound:
    // on a busy desktop the toolkit may insert it, or answer, seconds late.
    static constexpr Milliseconds settleBound{30000};
    // How long the paste waits for the capture of its field; a capture
    // still reading then goes on beside the paste, up to `readDeadline`.
    static constexpr Milliseconds captureDeadline{150};
    // How long the capture may go on asking for the focused field.
    static constexpr Milliseconds captureBound{8000};
    // A bound for one read of several requests: a busy desktop answers
    // each in a second or more.
    static constexpr Milliseconds readDeadline{4000};
    static constexpr Milliseconds quietAfter{3000};
    static constexpr Milliseconds fastPoll{100};
    static constexpr Milliseconds slowPoll{500};
    static constexpr Milliseconds idleLimit{90000};
    static constexpr Milliseconds watchLimit{600000};
    static constexpr Milliseconds voiceFixWindow{120000};
    // A field that seems unfocused or unreadable ends the watch only when it
    // stays so this long over at least `missesToEnd` reads in a row: a
    // toolkit drops its focus state for a moment while its text changes,
    // and a busy desktop lets single reads pass their deadline.
    static constexpr Milliseconds missGrace{500};
    static constexpr int missesToEnd = 2;
    // A pasted text that cannot be found, or reads as rewritten, ends the
    // watch only when it stays so this long: the user typing over a
    // selection passes through such states.
    static constexpr Milliseconds goneGrace{2000};
    // A value that stood this long unchanged is one the user settled on,
    // not a state in the middle of typing.
    static constexpr Milliseconds settleTime{800};
    // How long the last read of an ending watch may be asked again: keys
    // typed just before leaving still count, but a field busy with the
    // user's click elsewhere answers in seconds, and the report must not
    // wait for it. Without an answer in time, the last text read while the
    // user was in the field is reported.
    static constexpr Milliseconds endBound{1000};

    // Terminals (a copy stops their job) and password managers; exact ids.
    static const QSet<QString> &excludedBundleIDs();

    EditWatcher(CorrectionLearning &learning, std::function<bool()> isEnabled,
                std::function<QStringList()> userExcluded, Environment environment,
                QObject *parent = nullptr);
    ~EditWatcher() override;

    void prepare() override;
    QCoro::Task<> willPaste() override;
    void didPaste(const QString &text) override;
    void flush() override;

    bool isWatching() const { return m_watch.has_value(); }
    // A watch is open, its task (the settle before it) still runs, or the
    // capture of a paste that already happened is still reading.
    bool isFollowing() const;

Q_SIGNALS:
    // The paste is no longer followed (reported, unreadable or dropped).
    void stoppedFollowing();

public:
    // Runs `read` on the accessibility worker; none when `deadline` passes first.
    template<typename T>
    static QCoro::Task<std::optional<T>> offMain(AXWorker &worker, Milliseconds deadline,
                                                 std::function<T(AXText &)> read)
    {
        return WorkerDeadline::run<T>(
            [&worker](std::function<void()> job) { worker.post(std::move(job)); }, deadline,
            [&worker, read = std::move(read)] { return read(worker.text()); });
    }

    // The selected words when they lie inside the previous paste (at most 3).
    static std::optional<QString> selectionInsidePaste(const QString &value,
                                                       const std::optional<TextRange> &selection,
                                                       const EditSpan::Anchor &anchor);
    static bool isGone(const std::optional<QString> &span, const QString &delivered);

private:
    struct Target
    {
        AXElementRef element;
        qint64 pid = 0;
        std::optional<QString> bundleID;
        QString before;
        // The window that was active when the field was captured: the field's.
        std::optional<quint64> window;
    };
    struct Watch
    {
        Target target;
        QString delivered;
        EditSpan::Anchor anchor;
        QString lastValue;
        Milliseconds lastChange{};
        Milliseconds started{};
        bool edited = false;
        std::optional<TextRange> lastSelection;
        Milliseconds lastActivity{};
        // The last value read unchanged `settleTime` after it appeared (the
        // pasted value at first).
        QString settledValue;
        // Since when, and how many reads in a row, the field read as
        // unfocused or unreadable; since when the text reads as gone.
        std::optional<Milliseconds> missingSince;
        int misses = 0;
        std::optional<Milliseconds> goneSince;
        int polls = 0;
    };
    struct Finished
    {
        AXElementRef element;
        qint64 pid = 0;
        std::optional<QString> bundleID;
        EditSpan::Anchor anchor;
        Milliseconds ended{};
    };
    // Why and since when the desktop shows the user gone from the field.
    struct Leaving
    {
        const char *why = nullptr;
        Milliseconds since{};
    };
    struct VoiceFix
    {
        QString selected;
        std::optional<QString> bundleID;
    };
    // The read of the focused field before a paste, which may outlast the
    // paste's wait for it.
    struct Capture;
    using Token = std::shared_ptr<bool>;
    enum class Look;
    struct Seen;

    std::optional<FrontApp> watchableFrontApp() const;
    QCoro::Task<> runCapture(std::shared_ptr<Capture> capture);
    void captured(const Capture &capture, const std::optional<AXElementRef> &element,
                  const std::optional<AXTextSnapshot> &snapshot, bool answered);
    void startWatch(const Target &target, const QString &delivered);
    // Cancels the running task and runs `task` with the token of its own.
    void startTask(const std::function<QCoro::Task<>(Token)> &task);
    QCoro::Task<> start(Target target, QString delivered, Token token);
    QCoro::Task<> poll(Token token);
    // Why the desktop shows the user gone from the field (another
    // application or another window active), asked of the window manager
    // alone: it answers while the field's application is slow. None while
    // the user may still be in the field.
    const char *departure() const;
    // While a poll reads: notes the user's leaving, which makes that read
    // the last; past `endBound` without its answer, ends the watch with the
    // last text read.
    void checkLeaving();
    // Ends the watch with what the user left in the field: `known` when a
    // read after the leaving gave it, else one more read, focused or not.
    QCoro::Task<> end(Token token, Leaving left, std::optional<QString> known);
    // The value a watch that ends reports from, given the field's last
    // value (none: it could not be read in time, or the field is gone).
    static QString reportedValue(const Watch &watch, const std::optional<QString> &last);
    void finish(Watch watch, QString value);
    void cancelTask();
    void notifyIfStopped();
    Milliseconds now() const { return m_env.now(); }

    CorrectionLearning &m_learning;
    std::function<bool()> m_isEnabled;
    std::function<QStringList()> m_userExcluded;
    Environment m_env;
    std::optional<Target> m_pending;
    std::optional<Watch> m_watch;
    std::optional<Finished> m_finished;
    std::optional<VoiceFix> m_voiceFix;
    std::shared_ptr<Capture> m_capture;
    // Set while a settle or watch task runs; true in it means cancelled.
    Token m_task;
    // While a poll reads: the user's leaving is looked for meanwhile, and
    // once it is seen that read is the last one.
    QTimer m_leaveCheck;
    std::shared_ptr<std::atomic_bool> m_readLeaving;
    std::optional<Leaving> m_leaving;
};
