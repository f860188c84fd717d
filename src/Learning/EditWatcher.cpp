/*
 * Captures the focused field before a paste, finds the delivered text in it afterwards and polls
 * the field until the user is done, then passes the delivered and the current text to the learning
 * engine. willPaste must come before didPaste: it leaves either a finished capture or one still
 * reading, and didPaste starts the watch from the first or hands its text to the second. One task
 * at a time runs the settle reads and then the polls, ending in finish. Every coroutine checks
 * after a wait that the watcher, its token or its capture is still current, because other calls
 * may have replaced them meanwhile.
 */
#include "Learning/EditWatcher.h"

#include "App/Base/Log.h"
#include "Learning/CorrectionLearner.h"
#include "Learning/LearningLog.h"
#include "Learning/TokenDiff.h"

#include "Support/DetachedTask.h"

#include <QPointer>
#include <QPromise>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Each task holds a token of its own, so setting one to true stops that task and not the one
// started after it. A null token counts as cancelled.
bool cancelled(const std::shared_ptr<bool> &token)
{
    return !token || *token;
}

// Both parts come from one job on the worker, so the snapshot describes this very element.
struct CaptureRead
{
    AXElementRef element;
    AXTextSnapshot snapshot;
};

} // namespace

const QSet<QString> &EditWatcher::excludedBundleIDs()
{
    // Ids are compared whole and with their case, which is why an application known under two ids
    // is listed twice.
    static const QSet<QString> ids{
        // terminals
        QStringLiteral("org.gnome.Terminal"),
        QStringLiteral("org.gnome.Console"),
        QStringLiteral("org.kde.konsole"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("xterm"),
        QStringLiteral("dev.warp.Warp"),
        QStringLiteral("com.mitchellh.ghostty"),
        QStringLiteral("kitty"),
        QStringLiteral("Alacritty"),
        QStringLiteral("org.alacritty.Alacritty"),
        // keyrings and password managers
        QStringLiteral("org.gnome.seahorse.Application"),
        QStringLiteral("org.kde.kwalletmanager5"),
        QStringLiteral("1password"),
        QStringLiteral("com.bitwarden.desktop"),
        QStringLiteral("bitwarden"),
    };
    return ids;
}

EditWatcher::EditWatcher(CorrectionLearning &learning, std::function<bool()> isEnabled,
                         std::function<QStringList()> userExcluded, Environment environment,
                         QObject *parent)
    : QObject(parent)
    , m_learning(learning)
    , m_isEnabled(std::move(isEnabled))
    , m_userExcluded(std::move(userExcluded))
    , m_env(std::move(environment))
{
    m_leaveCheck.setInterval(fastPoll);
    connect(&m_leaveCheck, &QTimer::timeout, this, &EditWatcher::checkLeaving);
}

EditWatcher::~EditWatcher()
{
    // A suspended settle or poll task finds its token set when it resumes and returns without
    // touching members.
    cancelTask();
}

std::optional<FrontApp> EditWatcher::watchableFrontApp() const
{
    // An environment without an isTrusted function is taken as allowed to read; one without a
    // frontApp function gives no front application, so nothing is watched.
    if (!m_isEnabled() || !m_env.accessibility || (m_env.isTrusted && !m_env.isTrusted()))
        return std::nullopt;
    const std::optional<FrontApp> front = m_env.frontApp ? m_env.frontApp() : std::nullopt;
    if (!front || front->pid == m_env.ownPid)
        return std::nullopt;
    if (front->bundleID && (excludedBundleIDs().contains(*front->bundleID) ||
                            m_userExcluded().contains(*front->bundleID)))
        return std::nullopt;
    return front;
}

// The attribute writes that ask other toolkits for their accessibility
// tree have no counterpart on this bus: applications expose it once the
// bus is enabled. The front application's focused field is looked up ahead
// instead, while the take records: found once, the capture before the paste
// is a single request.
void EditWatcher::prepare()
{
    const std::optional<FrontApp> front = watchableFrontApp();
    if (!front)
        return;
    AXWorker *worker = m_env.accessibility;
    const qint64 pid = front->pid;
    // The job captures the worker and the pid but not this, so it may still run after the watcher
    // is destroyed. Its result is dropped.
    worker->post([worker, pid] { worker->text().focusedElement(pid); });
}

// Shared by willPaste, runCapture and the deadline timer. Comparing m_capture with one's own
// pointer tells whether this capture is still the current one.
struct EditWatcher::Capture
{
    FrontApp front;
    Milliseconds started{};
    // The paste stopped waiting before the read came back.
    bool late = false;
    // The paste happened before the read came back: the text it delivered.
    std::optional<QString> pasted;
    QPromise<void> answered;
    bool isAnswered = false;
    void answer()
    {
        // The deadline timer and runCapture both get here; the first call finishes the promise and
        // the later one does nothing.
        if (std::exchange(isAnswered, true))
            return;
        answered.finish();
    }
};

bool EditWatcher::isFollowing() const
{
    // A capture counts only once its paste has happened, so between willPaste and didPaste the
    // result is false even while the field is being read.
    return m_watch.has_value() || m_task != nullptr || (m_capture && m_capture->pasted);
}

QCoro::Task<> EditWatcher::willPaste()
{
    // Has to come first: finishing the previous watch fills m_finished, against which captured()
    // checks the new selection for a voice fix.
    flush();
    m_pending.reset();
    m_voiceFix.reset();
    const std::optional<FrontApp> front = watchableFrontApp();
    if (!front)
        co_return;
    auto capture = std::make_shared<Capture>();
    capture->front = *front;
    capture->started = now();
    capture->answered.start();
    QFuture<void> answered = capture->answered.future();
    // Set before the task is launched, because runCapture gives up as soon as m_capture is not its
    // own capture.
    m_capture = capture;
    // The paste waits no longer than the capture's bound; the read goes on.
    QTimer::singleShot(captureDeadline, this, [capture] { capture->answer(); });
    detachTask([this, capture] { return runCapture(capture); });
    const QPointer<EditWatcher> self(this);
    co_await answered;
    // runCapture clears m_capture when its read is in, and a newer take replaces it. Finding it
    // unchanged here means that the timer released the paste, so the value still to come may
    // already contain the pasted text.
    if (!self || m_capture != capture)
        co_return;
    capture->late = true;
    qCDebug(Log::learning(), "Capture in %s still reading after %lld ms, the paste goes ahead",
            qUtf8Printable(Log::application(front->bundleID)),
            static_cast<long long>((now() - capture->started).count()));
}

QCoro::Task<> EditWatcher::runCapture(std::shared_ptr<Capture> capture)
{
    const QPointer<EditWatcher> self(this);
    const qint64 pid = capture->front.pid;
    // The outer optional is empty when the deadline passed without an answer, the inner one when
    // the worker answered but found no focused field. captured() needs the difference for its
    // report.
    std::optional<std::optional<CaptureRead>> read;
    // A busy toolkit may not answer the first requests in time, or not
    // show its focus yet: asked again until the bound.
    for (;;) {
        // What is left of the bound, but at least one fast poll, so that a round begun 50 ms
        // before the bound still gets 100 ms to answer.
        const Milliseconds left = std::max(capture->started + captureBound - now(), fastPoll);
        auto reading = offMain<std::optional<CaptureRead>>(
            *m_env.accessibility, left, [pid](AXText &ax) -> std::optional<CaptureRead> {
                const std::optional<AXElementRef> element = ax.focusedElement(pid);
                if (!element)
                    return std::nullopt;
                return CaptureRead{*element, ax.snapshot(*element)};
            });
        read = co_await reading;
        // A field whose role did not come back is not known to be no password.
        const bool known =
            read && *read && !((*read)->snapshot.isSecure && !(*read)->snapshot.role);
        // Stops when the watcher or the capture is gone, the field is known, or another pause
        // would reach the bound. A field still marked secure without a role at that point goes on
        // to captured(), which turns it down.
        if (!self || m_capture != capture || known ||
            now() + fastPoll >= capture->started + captureBound)
            break;
        auto pausing = m_env.sleep(fastPoll);
        co_await pausing;
        if (!self || m_capture != capture)
            break;
    }
    // Comes before the checks below so that a waiting willPaste is released on every path, also
    // when the capture was replaced.
    capture->answer();
    if (!self || m_capture != capture)
        co_return;
    // Cleared before captured() runs: from here on a didPaste must find m_pending and not a
    // capture that has finished reading. The local pointer keeps the object alive.
    m_capture.reset();
    const std::optional<CaptureRead> found = read ? *read : std::nullopt;
    captured(*capture, found ? std::optional(found->element) : std::nullopt,
             found ? std::optional(found->snapshot) : std::nullopt, read.has_value());
    notifyIfStopped();
}

// Decides what becomes of a capture. A missing field, one of another process or a password ends
// it; otherwise the field waits in m_pending for didPaste, or is watched at once when the paste
// has already happened.
void EditWatcher::captured(const Capture &capture, const std::optional<AXElementRef> &element,
                           const std::optional<AXTextSnapshot> &snapshot, bool answered)
{
    const FrontApp &front = capture.front;
    const long long took = static_cast<long long>((now() - capture.started).count());
    // Focus may have moved to another process since the front application was noted, and the paste
    // would then be looked for in the wrong field.
    if (!element || !snapshot || snapshot->pid != front.pid) {
        qCInfo(Log::learning(), "Capture in %s failed after %lld ms: %s",
               qUtf8Printable(Log::application(front.bundleID)), took,
               !answered  ? "the accessibility bus did not answer in time"
               : !element ? "no focused field"
                          : "the focused field belongs to another process");
        m_learning.noteUnreadable(front.bundleID);
        return;
    }
    // A password is never read, kept or reported.
    if (snapshot->isSecure) {
        qCDebug(Log::learning(), "Capture in %s: a password field, not watching",
                qUtf8Printable(Log::application(front.bundleID)));
        return;
    }
    // A voice fix needs the same element of the same process within 120 seconds of the last
    // watch's end. The old anchor then tells whether the selection lies in the earlier paste.
    if (m_finished && m_finished->pid == front.pid && now() - m_finished->ended < voiceFixWindow &&
        m_finished->element == *element && snapshot->value) {
        if (const std::optional<QString> words =
                selectionInsidePaste(*snapshot->value, snapshot->selection, m_finished->anchor))
            m_voiceFix = VoiceFix{*words, m_finished->bundleID};
    }
    // Read after the paste may have landed, the value is no "before": the
    // text is then searched for in the whole field.
    const QString before = capture.late ? QString() : snapshot->value.value_or(QString());
    if (capture.late)
        qCDebug(Log::learning(), "Capture in %s answered after %lld ms, beside the paste",
                qUtf8Printable(Log::application(front.bundleID)), took);
    // With an empty `before`, EditSpan::locate takes the whole field as the changed region, so of
    // several occurrences the first one wins.
    const Target target{*element, front.pid, snapshot->bundleID, before, front.window};
    if (!capture.pasted) {
        m_pending = target;
        return;
    }
    // didPaste ran before this capture was read and could not see the fix, so the correction is
    // reported here. The exchange empties m_voiceFix so that the next paste does not report it
    // again.
    if (m_voiceFix) {
        const VoiceFix fix = *std::exchange(m_voiceFix, std::nullopt);
        m_learning.learn(fix.selected, capture.pasted->trimmed(), fix.bundleID);
    }
    startWatch(target, *capture.pasted);
}

std::optional<QString> EditWatcher::selectionInsidePaste(const QString &value,
                                                         const std::optional<TextRange> &selection,
                                                         const EditSpan::Anchor &anchor)
{
    // A selection reaching past the value does not belong to this text, and cutting by it would
    // give other words than those selected.
    if (!selection || selection->length <= 0 || selection->end() > value.size())
        return std::nullopt;
    // Cut from the value as it is now, so the paste is found even if edits have changed its
    // length.
    const std::optional<QString> span = EditSpan::extract(value, anchor);
    if (!span)
        return std::nullopt;
    const QString selected = value.mid(selection->location, selection->length).trimmed();
    if (selected.isEmpty() || TokenDiff::words(selected).size() > 3 || !span->contains(selected))
        return std::nullopt;
    return selected;
}

void EditWatcher::didPaste(const QString &text)
{
    // Copied and cleared before learning, so that one selection yields one correction.
    if (m_voiceFix) {
        const VoiceFix fix = *m_voiceFix;
        m_voiceFix.reset();
        m_learning.learn(fix.selected, text.trimmed(), fix.bundleID);
    }
    if (m_pending) {
        const Target target = *m_pending;
        m_pending.reset();
        startWatch(target, text);
    } else if (m_capture) {
        // The field is still being read; captured() starts the watch with this text when the
        // answer arrives. With neither a pending target nor a capture, the paste is not followed.
        m_capture->pasted = text;
    }
}

void EditWatcher::startWatch(const Target &target, const QString &delivered)
{
    startTask([this, target, delivered](Token token) { return start(target, delivered, token); });
}

void EditWatcher::startTask(const std::function<QCoro::Task<>(Token)> &task)
{
    // The old task must be cancelled while m_task still points to its token; once replaced, that
    // token could no longer be reached from here.
    cancelTask();
    m_task = std::make_shared<bool>(false);
    // A QCoro task starts at once and goes on after its Task object is dropped, so the token is
    // what stops it later.
    auto running = task(m_task);
    Q_UNUSED(running);
}

// Waits for the pasted text to show up in the field, then opens the watch and polls under the same
// token. The arguments are taken by value because the coroutine outlives the call that started it.
QCoro::Task<> EditWatcher::start(Target target, QString delivered, Token token)
{
    const QPointer<EditWatcher> self(this);
    AXWorker *worker = m_env.accessibility;
    const Milliseconds began = now();
    auto settling = m_env.sleep(firstSettle);
    co_await settling;
    for (int attempt = 0;; ++attempt) {
        // Checked after each wait, since during it the watcher may have been destroyed or the task
        // cancelled by flush or a newer paste.
        if (!self || cancelled(token))
            co_return;
        const AXElementRef element = target.element;
        auto reading = offMain<std::optional<QString>>(
            *worker, readDeadline, [element](AXText &ax) { return ax.value(element); });
        const std::optional<std::optional<QString>> read = co_await reading;
        if (!self || cancelled(token))
            co_return;
        const std::optional<QString> value = read ? *read : std::nullopt;
        if (value) {
            if (const std::optional<TextRange> range =
                    EditSpan::locate(delivered, target.before, *value)) {
                const Milliseconds at = now();
                Watch watch;
                watch.target = target;
                watch.delivered = delivered.trimmed();
                watch.anchor = EditSpan::anchor(*value, *range);
                watch.lastValue = *value;
                // All three clocks start together: lastChange drives the idle limit, started the
                // overall limit and lastActivity the polling speed.
                watch.lastChange = watch.started = watch.lastActivity = at;
                // Until an edit has stood for a while the pasted state counts as settled, so a
                // paste deleted right away is reported without a correction.
                watch.settledValue = *value;
                m_watch = std::move(watch);
                qCDebug(Log::learning(), "Watching a paste in %s",
                        qUtf8Printable(Log::application(target.bundleID)));
                auto polling = poll(token);
                co_await polling;
                co_return;
            }
        }
        qCDebug(Log::learning(), "Settle read %d in %s: %s", attempt + 1,
                qUtf8Printable(Log::application(target.bundleID)),
                !read    ? "no answer in time"
                : !value ? "the field cannot be read"
                         : "the pasted text is not in the field");
        // A busy toolkit takes its time to ask for the clipboard and insert.
        if (now() + secondSettle > began + settleBound)
            break;
        // With instant reads the field is asked at 500, 1700, 2900 ms and so on. The last read is
        // the one at 29300, because the next at 30500 would pass the bound of 30000.
        auto waiting = m_env.sleep(secondSettle);
        co_await waiting;
    }
    // Cleared before notifyIfStopped, which would otherwise still see a running task and emit
    // nothing.
    m_task.reset();
    qCDebug(Log::learning(), "Paste not readable in %s, not watching",
            qUtf8Printable(Log::application(target.bundleID)));
    qCInfo(Log::learning(), "Watch in %s not started: the pasted text was not found in %lld ms",
           qUtf8Printable(Log::application(target.bundleID)),
           static_cast<long long>((now() - began).count()));
    m_learning.noteUnreadable(target.bundleID);
    notifyIfStopped();
}

// What one poll found. Only `seen` carries a value; the others count as misses, and a read that
// passed its deadline becomes a default Seen, which is `timedOut`.
enum class EditWatcher::Look { seen, unfocused, windowInactive, unreadable, timedOut };

struct EditWatcher::Seen
{
    Look look = Look::timedOut;
    QString value;
    std::optional<TextRange> selection;
};

// Each round sleeps, asks the desktop whether the user left, then reads the field. It ends through
// end() when the user has left or the field stays missing, and through finish() when the text is
// gone or a time limit passes.
QCoro::Task<> EditWatcher::poll(Token token)
{
    const QPointer<EditWatcher> self(this);
    AXWorker *worker = m_env.accessibility;
    while (self && !cancelled(token) && m_watch) {
        // Quick polls too while an end is being made sure of.
        const bool confirming = m_watch->missingSince || m_watch->goneSince;
        // Two seconds after the last activity the next poll comes in 100 ms, five seconds after it
        // in 500 ms.
        const Milliseconds interval =
            confirming || now() - m_watch->lastActivity < quietAfter ? fastPoll : slowPoll;
        auto sleeping = m_env.sleep(interval);
        co_await sleeping;
        if (!self || cancelled(token) || !m_watch)
            co_return;
        // Asked before the field is read: the window manager can answer while the field's
        // application is busy, and a departure seen here saves a full poll read.
        if (const char *why = departure()) {
            qCDebug(Log::learning(), "Watch poll %d: %s", m_watch->polls + 1, why);
            auto ending = end(token, Leaving{why, now()}, std::nullopt);
            co_await ending;
            co_return;
        }
        const AXElementRef element = m_watch->target.element;
        const qint64 pid = m_watch->target.pid;
        // Written by checkLeaving on the main thread and read by the job on the worker, hence
        // atomic. It is shared because the job may outlast this round.
        const auto leaving = std::make_shared<std::atomic_bool>(false);
        // Once the user is seen leaving, this read becomes the last one: the
        // field is read whether focused or not, and a read behind it would
        // wait for every request this one still makes of a busy field.
        auto reading =
            offMain<Seen>(*worker, readDeadline, [element, pid, leaving](AXText &ax) -> Seen {
                std::optional<bool> focused = ax.isFocused(element);
                // The element did not say whether it has focus, so the application is asked for
                // its focused child instead. If that is no match either, the poll counts as a
                // miss, which does not end the watch by itself.
                if (!focused && !*leaving)
                    focused = ax.focusedChild(pid) == element;
                if (!*leaving && !focused.value_or(false))
                    return {Look::unfocused, {}, {}};
                if (!*leaving && ax.isWindowActive(element) == false)
                    return {Look::windowInactive, {}, {}};
                const auto value = ax.valueAndSelection(element);
                if (!value)
                    return {Look::unreadable, {}, {}};
                return {Look::seen, value->first, value->second};
            });
        // A busy field answers in seconds; the desktop tells meanwhile
        // whether the user left.
        m_readLeaving = leaving;
        m_leaveCheck.start();
        const Milliseconds asked = now();
        const std::optional<Seen> read = co_await reading;
        // checkLeaving may have finished the watch during this wait; it sets the token, so a late
        // answer is dropped here.
        if (!self || cancelled(token) || !m_watch)
            co_return;
        m_leaveCheck.stop();
        m_readLeaving.reset();
        // The user left while the field was read. A value that did come back is passed on as the
        // last one, so end() need not ask the field again.
        if (const std::optional<Leaving> left = std::exchange(m_leaving, std::nullopt)) {
            const bool seen = read && read->look == Look::seen;
            auto ending = end(token, *left, seen ? std::optional(read->value) : std::nullopt);
            co_await ending;
            co_return;
        }
        const Milliseconds at = now();
        // Works on a copy that is written back before each `continue`. There must be no co_await
        // in between, or changes made to m_watch meanwhile would be overwritten.
        Watch watch = *m_watch;
        ++watch.polls;
        const Seen seen = read.value_or(Seen{});
        if (seen.look != Look::seen) {
            if (!watch.missingSince)
                watch.missingSince = at;
            ++watch.misses;
            qCDebug(Log::learning(),
                    "Watch poll %d: %s (%d in a row, for %lld ms, read in %lld ms)", watch.polls,
                    seen.look == Look::unfocused        ? "the field is not focused"
                    : seen.look == Look::windowInactive ? "the field's window is not active"
                    : seen.look == Look::unreadable     ? "the field cannot be read"
                                                        : "no answer in time",
                    watch.misses, static_cast<long long>((at - *watch.missingSince).count()),
                    static_cast<long long>((at - asked).count()));
            m_watch = watch;
            // Both conditions must hold. Instant misses 100 ms apart reach two quickly but end the
            // watch only after 500 ms, while two reads that each run into the 4000 ms deadline are
            // enough.
            if (watch.misses >= missesToEnd && at - *watch.missingSince >= missGrace) {
                auto ending = end(token,
                                  Leaving{"the field lost focus, its window is not active or it "
                                          "cannot be read",
                                          at},
                                  std::nullopt);
                co_await ending;
                co_return;
            }
            continue;
        }
        watch.missingSince.reset();
        watch.misses = 0;
        const char *verdict = "unchanged";
        if (seen.value != watch.lastValue) {
            // lastValue is left alone while the text is gone. If the user undoes the deletion, the
            // value equals lastValue again, the poll reads as unchanged, and goneSince is cleared
            // below.
            if (isGone(EditSpan::extract(seen.value, watch.anchor), watch.delivered)) {
                if (!watch.goneSince)
                    watch.goneSince = at;
                watch.lastActivity = at;
                qCDebug(Log::learning(),
                        "Watch poll %d: the pasted text is not found or rewritten (%lld units, "
                        "for %lld ms)",
                        watch.polls, static_cast<long long>(seen.value.size()),
                        static_cast<long long>((at - *watch.goneSince).count()));
                m_watch = watch;
                if (at - *watch.goneSince >= goneGrace) {
                    qCDebug(Log::learning(), "Watch ends: the pasted text is gone");
                    // What the user had settled on before deleting or
                    // rewriting it, not a state on the way there.
                    finish(watch, watch.settledValue);
                    co_return;
                }
                continue;
            }
            watch.lastValue = seen.value;
            watch.lastChange = at;
            watch.lastActivity = at;
            // Set by a change anywhere in the field, not just in the paste. It makes finish() cut
            // the span out of the value instead of reporting the delivered text as it was.
            watch.edited = true;
            verdict = "edited";
        }
        watch.goneSince.reset();
        // Read again unchanged after a while: a value the user settled on,
        // not one in the middle of typing.
        if (at - watch.lastChange >= settleTime && watch.settledValue != watch.lastValue) {
            // A value first read at 1000 ms and still the same at 1800 is settled; a further
            // keystroke at 1500 restarts the wait, since it moves lastChange.
            watch.settledValue = watch.lastValue;
            qCDebug(Log::learning(), "Watch poll %d: the edit stands (%lld units)", watch.polls,
                    static_cast<long long>(watch.lastValue.size()));
        }
        if (seen.selection != watch.lastSelection) {
            watch.lastSelection = seen.selection;
            // Moving the cursor keeps the polls fast but leaves lastChange alone, so the idle
            // limit runs on.
            watch.lastActivity = at;
            if (qstrcmp(verdict, "unchanged") == 0)
                verdict = "selection moved";
        }
        qCDebug(Log::learning(), "Watch poll %d: %s (%lld units, read in %lld ms)", watch.polls,
                verdict, static_cast<long long>(seen.value.size()),
                static_cast<long long>((at - asked).count()));
        m_watch = watch;
        // Ends after 90 seconds without a change of text, or after ten minutes in all, however
        // busy the user is.
        if (at - watch.lastChange > idleLimit || at - watch.started > watchLimit) {
            qCDebug(Log::learning(), "Watch ends: %s",
                    at - watch.started > watchLimit ? "it ran its longest" : "nothing changed");
            finish(watch, watch.lastValue);
            co_return;
        }
    }
}

// Needs an open watch, as it reads m_watch unchecked. The reasons are string literals, so a
// Leaving may keep the pointer for as long as it likes.
const char *EditWatcher::departure() const
{
    const std::optional<FrontApp> front = m_env.frontApp ? m_env.frontApp() : std::nullopt;
    if (!front || front->pid != m_watch->target.pid)
        return "another application is in front";
    // Another window of the same application, the field's window closed or
    // hidden: the window manager has made another one active.
    if (m_watch->target.window && front->window != m_watch->target.window)
        return "another window is active";
    return nullptr;
}

void EditWatcher::checkLeaving()
{
    if (!m_watch)
        return;
    // The first tick that sees a departure notes it and tells the running read to skip its focus
    // checks. Later ticks do not ask again, so coming back to the field does not undo it.
    if (!m_leaving) {
        const char *why = departure();
        if (!why)
            return;
        m_leaving = Leaving{why, now()};
        if (m_readLeaving)
            *m_readLeaving = true;
        qCDebug(Log::learning(), "Watch poll %d: %s while the field was read", m_watch->polls + 1,
                why);
        return;
    }
    // A departure noted at 2000 ms leaves the read until 3000 to answer; the first tick from then
    // on ends the watch without it.
    if (now() - m_leaving->since < endBound)
        return;
    // The field is busy with where the user went: its read is dropped.
    const Leaving left = *m_leaving;
    // Copied, like the departure above, before the calls below: cancelTask clears m_leaving and
    // finish clears m_watch.
    const Watch watch = *m_watch;
    cancelTask();
    qCDebug(Log::learning(), "Watch ends: %s (last read: no answer in time, in %lld ms)", left.why,
            static_cast<long long>((now() - left.since).count()));
    finish(watch, watch.lastValue);
}

// Needs an open watch. The bound counts from the moment the user was seen leaving, so 700 ms
// already spent on a poll's read leave 300 for asking again.
QCoro::Task<> EditWatcher::end(Token token, Leaving left, std::optional<QString> known)
{
    const QPointer<EditWatcher> self(this);
    const AXElementRef element = m_watch->target.element;
    const char *why = left.why;
    const Milliseconds began = left.since;
    std::optional<std::optional<QString>> read;
    if (known)
        read = known;
    // What the user left in the field: asked again within the bound when
    // the field does not answer.
    while (!known) {
        const Milliseconds remaining = std::max(began + endBound - now(), fastPoll);
        const qint64 pid = m_watch->target.pid;
        // A field whose application has gone (its last window closed) is
        // read no more.
        auto reading = offMain<std::pair<std::optional<QString>, bool>>(
            *m_env.accessibility, std::min(readDeadline, remaining), [element, pid](AXText &ax) {
                std::optional<QString> value = ax.value(element);
                // No value and no answer from the application either: asking again would gain
                // nothing. A field that is merely unreadable is retried.
                const bool gone = !value && !ax.answers(pid);
                return std::pair(std::move(value), gone);
            });
        const auto answer = co_await reading;
        if (!self || cancelled(token) || !m_watch)
            co_return;
        read = answer ? std::optional(answer->first) : std::nullopt;
        // Stops on a value, on an application that is gone, or when another pause would reach the
        // bound.
        if ((read && *read) || (answer && answer->second) || now() + fastPoll >= began + endBound)
            break;
        auto pausing = m_env.sleep(fastPoll);
        co_await pausing;
        if (!self || cancelled(token) || !m_watch)
            co_return;
    }
    const std::optional<QString> last = read ? *read : std::nullopt;
    qCDebug(Log::learning(), "Watch ends: %s (last read: %s, %lld units, in %lld ms)", why,
            !read   ? "no answer in time"
            : !last ? "the field cannot be read"
                    : "read",
            static_cast<long long>(last ? last->size() : 0),
            static_cast<long long>((now() - began).count()));
    const Watch watch = *m_watch;
    finish(watch, reportedValue(watch, last));
}

QString EditWatcher::reportedValue(const Watch &watch, const std::optional<QString> &last)
{
    // The last read counts only if the paste is still found in it and does not read as rewritten.
    if (last && !isGone(EditSpan::extract(*last, watch.anchor), watch.delivered))
        return *last;
    // The field is gone with its window, or busy with where the user went:
    // the last text read while the user was in it is the edit.
    return watch.lastValue;
}

// A span whose anchors are lost and one rewritten as a whole are treated alike, because neither
// can be compared with the delivered text as a correction.
bool EditWatcher::isGone(const std::optional<QString> &span, const QString &delivered)
{
    if (!span)
        return true;
    return CorrectionLearner::analyze(delivered, *span, [](const QString &) { return true; })
        .isRewrite;
}

// Closes the watch and reports it. Both arguments are taken by value since flush passes them
// straight out of m_watch, which is reset here.
void EditWatcher::finish(Watch watch, QString value)
{
    m_leaveCheck.stop();
    m_leaving.reset();
    m_watch.reset();
    // Dropped, not cancelled: the loop that called this ends on its own.
    m_task.reset();
    // Recorded before the checks below, so words selected in this paste can still be fixed by
    // voice when nothing is reported.
    m_finished = Finished{watch.target.element, watch.target.pid, watch.target.bundleID,
                          watch.anchor, now()};
    // Runs on every return, after learning, with m_watch and m_task already cleared.
    const auto cleanup = qScopeGuard([this] { notifyIfStopped(); });
    // Learning may have been switched off while the watch ran; nothing is reported then.
    if (!m_isEnabled())
        return;
    QString corrected = watch.delivered;
    // Without an edit and with a last value equal to the polled one, the text stands as delivered
    // and no search is needed. A key typed just before leaving shows up in `value` alone, hence
    // the second condition.
    if (watch.edited || value != watch.lastValue) {
        const std::optional<QString> span = EditSpan::extract(value, watch.anchor);
        if (!span) {
            qCInfo(Log::learning(),
                   "Watch in %s ends without a report after %lld ms: the pasted text is not "
                   "found in the field",
                   qUtf8Printable(Log::application(watch.target.bundleID)),
                   static_cast<long long>((now() - watch.started).count()));
            return;
        }
        corrected = *span;
    }
    m_learning.learn(watch.delivered, corrected.trimmed(), watch.target.bundleID);
}

void EditWatcher::flush()
{
    // Stops the poll loop first, so it cannot resume on a watch that is being finished here.
    // m_watch itself survives the cancelling and is reported below.
    cancelTask();
    if (m_capture) {
        qCDebug(Log::learning(), "Capture in %s dropped: a new take began",
                qUtf8Printable(Log::application(m_capture->front.bundleID)));
        m_capture.reset();
    }
    // Reports the last polled value without another read, as this call does not wait for the
    // worker.
    if (m_watch)
        finish(*m_watch, m_watch->lastValue);
    notifyIfStopped();
}

void EditWatcher::cancelTask()
{
    m_leaveCheck.stop();
    m_leaving.reset();
    // The coroutine holds a copy of this pointer, so it sees the flag even after m_task is
    // dropped. A read already running on the worker is not interrupted; its answer is ignored.
    if (m_task)
        *m_task = true;
    m_task.reset();
}

void EditWatcher::notifyIfStopped()
{
    // Callers clear their state first. The signal is also sent when nothing was being followed, so
    // receivers may get it repeatedly.
    if (!isFollowing())
        Q_EMIT stoppedFollowing();
}
