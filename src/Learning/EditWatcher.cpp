#include "Learning/EditWatcher.h"

#include "App/Log.h"
#include "Learning/CorrectionLearner.h"
#include "Learning/LearningLog.h"
#include "Learning/TokenDiff.h"

#include <QPointer>

namespace {

QString shown(const std::optional<QString> &bundleID)
{
    return bundleID.value_or(QStringLiteral("?"));
}

bool cancelled(const std::shared_ptr<bool> &token)
{
    return !token || *token;
}

struct Capture
{
    AXElementRef element;
    AXTextSnapshot snapshot;
};

struct Seen
{
    QString value;
    std::optional<TextRange> selection;
};

} // namespace

const QSet<QString> &EditWatcher::excludedBundleIDs()
{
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
{}

EditWatcher::~EditWatcher()
{
    cancelTask();
}

std::optional<FrontApp> EditWatcher::watchableFrontApp() const
{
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
// bus is enabled.
void EditWatcher::prepare() {}

QCoro::Task<> EditWatcher::willPaste()
{
    flush();
    m_pending.reset();
    m_voiceFix.reset();
    const std::optional<FrontApp> front = watchableFrontApp();
    if (!front)
        co_return;
    const qint64 pid = front->pid;
    const QPointer<EditWatcher> self(this);
    auto reading = offMain<std::optional<Capture>>(
        *m_env.accessibility, captureDeadline, [pid](AXText &ax) -> std::optional<Capture> {
            const std::optional<AXElementRef> element = ax.focusedElement(pid);
            if (!element)
                return std::nullopt;
            return Capture{*element, ax.snapshot(*element)};
        });
    const std::optional<std::optional<Capture>> read = co_await reading;
    if (!self)
        co_return;
    const std::optional<Capture> capture = read ? *read : std::nullopt;
    if (!capture || capture->snapshot.pid != pid) {
        m_learning.noteUnreadable(front->bundleID);
        co_return;
    }
    // A password is never read, kept or reported.
    if (capture->snapshot.isSecure)
        co_return;
    if (m_finished && m_finished->pid == pid && now() - m_finished->ended < voiceFixWindow &&
        m_finished->element == capture->element && capture->snapshot.value) {
        if (const std::optional<QString> words = selectionInsidePaste(
                *capture->snapshot.value, capture->snapshot.selection, m_finished->anchor))
            m_voiceFix = VoiceFix{*words, m_finished->bundleID};
    }
    m_pending = Target{capture->element, pid, capture->snapshot.bundleID,
                       capture->snapshot.value.value_or(QString())};
}

std::optional<QString> EditWatcher::selectionInsidePaste(const QString &value,
                                                         const std::optional<TextRange> &selection,
                                                         const EditSpan::Anchor &anchor)
{
    if (!selection || selection->length <= 0 || selection->end() > value.size())
        return std::nullopt;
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
    if (m_voiceFix) {
        const VoiceFix fix = *m_voiceFix;
        m_voiceFix.reset();
        m_learning.learn(fix.selected, text.trimmed(), fix.bundleID);
    }
    if (!m_pending)
        return;
    const Target target = *m_pending;
    m_pending.reset();
    cancelTask();
    m_task = std::make_shared<bool>(false);
    auto running = start(target, text, m_task);
    Q_UNUSED(running);
}

QCoro::Task<> EditWatcher::start(Target target, QString delivered, Token token)
{
    const QPointer<EditWatcher> self(this);
    AXWorker *worker = m_env.accessibility;
    auto settling = m_env.sleep(firstSettle);
    co_await settling;
    for (int attempt = 0;; ++attempt) {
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
                m_watch = Watch{target,
                                delivered.trimmed(),
                                EditSpan::anchor(*value, *range),
                                *value,
                                at,
                                at,
                                false,
                                std::nullopt,
                                at};
                qCDebug(Log::learning(), "Watching a paste in %s",
                        qUtf8Printable(shown(target.bundleID)));
                auto polling = poll(token);
                co_await polling;
                co_return;
            }
        }
        if (attempt > 0)
            break;
        auto waiting = m_env.sleep(secondSettle);
        co_await waiting;
    }
    m_task.reset();
    qCDebug(Log::learning(), "Paste not readable in %s, not watching",
            qUtf8Printable(shown(target.bundleID)));
    m_learning.noteUnreadable(target.bundleID);
}

QCoro::Task<> EditWatcher::poll(Token token)
{
    const QPointer<EditWatcher> self(this);
    AXWorker *worker = m_env.accessibility;
    while (self && !cancelled(token) && m_watch) {
        const Milliseconds interval =
            now() - m_watch->lastActivity < quietAfter ? fastPoll : slowPoll;
        auto sleeping = m_env.sleep(interval);
        co_await sleeping;
        if (!self || cancelled(token) || !m_watch)
            co_return;
        const std::optional<FrontApp> front = m_env.frontApp ? m_env.frontApp() : std::nullopt;
        if (!front || front->pid != m_watch->target.pid) {
            qCDebug(Log::learning(), "Watch ends: another application is in front");
            finish(*m_watch);
            co_return;
        }
        const AXElementRef element = m_watch->target.element;
        const qint64 pid = m_watch->target.pid;
        auto reading = offMain<std::optional<Seen>>(
            *worker, readDeadline, [element, pid](AXText &ax) -> std::optional<Seen> {
                std::optional<bool> focused = ax.isFocused(element);
                if (!focused)
                    focused = ax.focusedChild(pid) == element;
                if (!*focused)
                    return std::nullopt;
                const std::optional<QString> value = ax.value(element);
                if (!value)
                    return std::nullopt;
                return Seen{*value, ax.selectedRange(element)};
            });
        const std::optional<std::optional<Seen>> read = co_await reading;
        if (!self || cancelled(token) || !m_watch)
            co_return;
        const Milliseconds at = now();
        if (!read || !*read) {
            qCDebug(Log::learning(), "Watch ends: the field lost focus or cannot be read");
            finish(*m_watch);
            co_return;
        }
        const Seen &seen = **read;
        Watch watch = *m_watch;
        if (seen.value != watch.lastValue) {
            if (isGone(EditSpan::extract(seen.value, watch.anchor), watch.delivered)) {
                qCDebug(Log::learning(), "Watch ends: the pasted text is gone");
                finish(watch);
                co_return;
            }
            watch.lastValue = seen.value;
            watch.lastChange = at;
            watch.lastActivity = at;
            watch.edited = true;
        }
        if (seen.selection != watch.lastSelection) {
            watch.lastSelection = seen.selection;
            watch.lastActivity = at;
        }
        m_watch = watch;
        if (at - watch.lastChange > idleLimit || at - watch.started > watchLimit) {
            finish(watch);
            co_return;
        }
    }
}

bool EditWatcher::isGone(const std::optional<QString> &span, const QString &delivered)
{
    if (!span)
        return true;
    return CorrectionLearner::analyze(delivered, *span, [](const QString &) { return true; })
        .isRewrite;
}

void EditWatcher::finish(Watch watch)
{
    m_watch.reset();
    // Dropped, not cancelled: the loop that called this ends on its own.
    m_task.reset();
    m_finished = Finished{watch.target.element, watch.target.pid, watch.target.bundleID,
                          watch.anchor, now()};
    if (!m_isEnabled())
        return;
    QString corrected = watch.delivered;
    if (watch.edited) {
        const std::optional<QString> span = EditSpan::extract(watch.lastValue, watch.anchor);
        if (!span)
            return;
        corrected = *span;
    }
    m_learning.learn(watch.delivered, corrected.trimmed(), watch.target.bundleID);
}

void EditWatcher::flush()
{
    cancelTask();
    if (m_watch)
        finish(*m_watch);
}

void EditWatcher::cancelTask()
{
    if (m_task)
        *m_task = true;
    m_task.reset();
}
