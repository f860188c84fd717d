/*
 * Delivers text by writing it to the clipboard, running a paste action and later putting the
 * user's contents back. deliver() is a coroutine: it picks the snapshot to restore, writes the
 * text, waits, lets reachTarget() check the focus, pastes and then arms the restore timer.
 * m_pending links a delivery to the later restore, and usersClipboard() consults it so that a
 * second delivery does not mistake our text for the user's. Change counts, backed by
 * holdsOurWrite(), decide whether the clipboard may still be overwritten. When no paste happens,
 * the text stays behind as an ordinary copy.
 */
#include "Output/TextOutput.h"

#include "App/Base/Log.h"
#include "Output/OutputLog.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QPointer>

namespace {

// write() stores this mark and holdsOurWrite() compares against it, so both must get the same
// bytes. A changed organization domain between the two would make our own write look foreign.
QByteArray sourceIdentifier()
{
    const QString name = QCoreApplication::organizationDomain();
    return name.isEmpty() ? QByteArrayLiteral("com.velmora.app") : name.toUtf8();
}

const char *availabilityName(KeyEventPosting::Availability availability)
{
    switch (availability) {
    case KeyEventPosting::Availability::ready:
        return "ready";
    case KeyEventPosting::Availability::missing:
        return "none offered";
    case KeyEventPosting::Availability::refused:
        return "refused";
    case KeyEventPosting::Availability::lost:
        return "lost";
    }
    return "?";
}

} // namespace

TextOutput::TextOutput(Pasteboard &pasteboard, PasteAction pasteAction, Timing timing,
                       QObject *parent)
    : QObject(parent)
    , m_pasteboard(pasteboard)
    , m_pasteAction(std::move(pasteAction))
    , m_timing(timing)
{
    // One shot per delivery: scheduleRestore() starts the timer again for the next one.
    m_restoreTimer.setSingleShot(true);
    m_restoreTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_restoreTimer, &QTimer::timeout, this, &TextOutput::runRestore);
}

TextOutput::TextOutput(Pasteboard &pasteboard, PasteAction pasteAction, QObject *parent)
    : TextOutput(pasteboard, std::move(pasteAction), Timing{}, parent)
{}

// Trims first, so the optional space and the suffix survive: " hi " with trailingSpace and the
// suffix "!" becomes "hi !".
QString TextOutput::deliveredText(const QString &text, const OutputSettings &settings)
{
    QString delivered = text.trimmed();
    if (settings.trailingSpace)
        delivered += QLatin1Char(' ');
    return delivered + settings.suffix;
}

PasteTarget TextOutput::pasteTarget()
{
    return m_focus ? PasteTarget{m_focus->activeWindow()} : PasteTarget{};
}

void TextOutput::prepareDelivery()
{
    // The written text stays empty because nothing has been delivered yet; deliver() only looks at
    // the snapshot and its change count.
    m_prepared = PendingRestore{usersClipboard(), m_pasteboard.changeCount(), {}};
}

// True means the paste may go ahead. Without a focus object there is nothing to check, so the
// answer is true at once.
QCoro::Task<bool> TextOutput::reachTarget(PasteTarget target)
{
    if (!m_focus)
        co_return true;
    const std::optional<WindowFocus::WindowId> active = m_focus->activeWindow();
    if (m_focusRule == FocusRule::none) {
        // A take begun with no known window has nowhere to wait for.
        if (!target.window || active == target.window)
            co_return true;
        qCInfo(Log::output(), "The focus left the take's window, waiting for it to come back");
    } else {
        // No active window, the target itself or another program's window all let the paste
        // proceed; only a different window of our own needs the focus moved back.
        if (!active || *active == target.window || !m_focus->isOwnWindow(*active))
            co_return true;
        // One of our windows took the focus after the take began (a window
        // manager's Alt+Escape, say): the text belongs to the take's window.
        if (!target.window) {
            qCWarning(Log::output(), "The focus moved to our own window and the take had none");
            co_return false;
        }
        qCInfo(Log::output(),
               "The focus moved to our own window, activating the take's window again");
        m_focus->requestActivation(*target.window);
    }
    // Both branches above have returned when the target has no window, so the dereference holds
    // here.
    const WindowFocus::WindowId window = *target.window;
    // This object can be destroyed while the coroutine is suspended. The guard is tested after the
    // wait, before any member is used again, and the bound is copied to a local for the log line
    // below.
    QPointer<TextOutput> self(this);
    const std::chrono::milliseconds wait = m_timing.activationWait;
    auto activating = WindowFocus::waitUntilActive(*m_focus, window, wait);
    const bool activated = co_await activating;
    if (!self)
        co_return false;
    if (activated)
        co_return true;
    qCWarning(Log::output(), "The take's window did not become active within %lld ms",
              static_cast<long long>(wait.count()));
    co_return false;
}

QCoro::Task<OutputResult> TextOutput::deliver(QString text, OutputSettings settings,
                                              PasteTarget target)
{
    const QString delivered = deliveredText(text, settings);
    Log::Interval interval(Log::IntervalName::paste);
    std::optional<PasteboardSnapshot> snapshot;
    // Put aside earlier, it still stands when nobody has written since.
    const std::optional<PendingRestore> prepared = std::exchange(m_prepared, std::nullopt);
    // Must run before cancelPendingRestore() and write(): usersClipboard() needs m_pending to
    // recognize an earlier delivery, and our write replaces what it would read. For example, a
    // snapshot prepared at count 7 is used if the count is still 7; at 8 someone has written
    // since, and the clipboard is captured anew.
    if (settings.restoreClipboard)
        snapshot = prepared && prepared->changeCount == m_pasteboard.changeCount()
                       ? prepared->snapshot
                       : usersClipboard();
    cancelPendingRestore();
    // The text is marked transient only when it is going to be replaced by the user's contents
    // again.
    const bool transient = settings.restoreClipboard;
    write(delivered, transient);
    // Read after our own write, so that a later difference points to a write that followed it.
    const qint64 changeCount = m_pasteboard.changeCount();

    QPointer<TextOutput> self(this);
    co_await QCoro::sleepFor(m_timing.settleBeforePaste);
    if (!self)
        co_return OutputResult::failed(tr("Brak uprawnienia Dostępność"));
    auto reaching = reachTarget(target);
    const bool reached = co_await reaching;
    if (!self)
        co_return OutputResult::failed(tr("Brak uprawnienia Dostępność"));
    if (!reached) {
        // Written again without the transient marks, because the text now stays for pasting by
        // hand. No restore is scheduled on this path, so the user's earlier contents are not put
        // back.
        if (transient)
            write(delivered, false);
        qCWarning(Log::output(), "Paste withheld, text left on the clipboard (%ld chars)",
                  long(delivered.size()));
        co_return OutputResult::withheld(tr("Skopiowano - naciśnij Ctrl+V"));
    }
    // Checked after the waits, so the answer is current when the paste is due. Without m_typing
    // the paste action runs unconditionally.
    if (m_typing && m_typing->availability() != KeyEventPosting::Availability::ready) {
        if (transient)
            write(delivered, false);
        qCWarning(Log::output(),
                  "No way to type the paste (%s), text left on the clipboard (%ld chars)",
                  availabilityName(m_typing->availability()), long(delivered.size()));
        co_return OutputResult::untyped(tr("Skopiowano - naciśnij Ctrl+V"));
    }
    // The local copy lives in the coroutine frame, so the callable and its captures outlast the
    // suspended paste even if this object is destroyed meanwhile.
    auto action = m_pasteAction;
    auto pasteTask = action();
    const bool posted = co_await pasteTask;
    // The outcome is still reported when the object is gone, but no restore can be scheduled then.
    if (!self)
        co_return posted ? OutputResult::pasted()
                         : OutputResult::failed(tr("Brak uprawnienia Dostępność"));

    if (posted) {
        if (snapshot)
            scheduleRestore(*snapshot, changeCount, delivered, settings.restoreDelay);
        qCInfo(Log::output(), "Pasted %ld chars, restore %s", long(delivered.size()),
               snapshot ? "scheduled" : "off");
        co_return OutputResult::pasted();
    }
    // The user's clipboard is lost only if we keep our transient write; leave
    // the text as a plain copy so it can be pasted by hand.
    if (transient)
        write(delivered, false);
    qCCritical(Log::output(), "Paste failed, text left on the clipboard (%ld chars)",
               long(delivered.size()));
    co_return OutputResult::failed(tr("Brak uprawnienia Dostępność"));
}

void TextOutput::copy(const QString &text)
{
    // Without this the timer could replace the new copy: if its text equals the delivered one,
    // holdsOurWrite() cannot tell the two apart.
    cancelPendingRestore();
    write(text, false);
}

PasteboardSnapshot TextOutput::takeOverClipboard()
{
    // The snapshot comes first, since cancelling drops the m_pending that may hold the user's
    // contents.
    PasteboardSnapshot snapshot = usersClipboard();
    cancelPendingRestore();
    return snapshot;
}

void TextOutput::flushPendingRestore()
{
    if (!m_pending)
        return;
    // Copied because cancelPendingRestore() resets m_pending.
    const PendingRestore pending = *m_pending;
    cancelPendingRestore();
    // Someone else has written since the delivery, so their contents stay.
    if (pending.changeCount != m_pasteboard.changeCount() && !holdsOurWrite(pending))
        return;
    if (restoreNow(pending.snapshot))
        qCInfo(Log::output(), "Clipboard restored early on quit");
}

PasteboardSnapshot TextOutput::usersClipboard() const
{
    // While the clipboard still holds our previous delivery, the user's own
    // contents are the ones that delivery put aside.
    if (m_pending &&
        (m_pending->changeCount == m_pasteboard.changeCount() || holdsOurWrite(*m_pending)))
        return m_pending->snapshot;
    return PasteboardSnapshot::capturing(m_pasteboard);
}

void TextOutput::cancelPendingRestore()
{
    m_restoreTimer.stop();
    m_pending.reset();
}

bool TextOutput::write(const QString &text, bool transient)
{
    // The same UTF-8 bytes go out under two text types, together with the mark that identifies the
    // write as ours. The transient marks carry no data; their presence is the message.
    PasteboardSnapshot::Item item{{QString::fromLatin1(plainTextType), text.toUtf8()},
                                  {QStringLiteral("text/plain"), text.toUtf8()},
                                  {QString::fromLatin1(sourceType), sourceIdentifier()}};
    if (transient) {
        item.append({QString::fromLatin1(transientType), {}});
        item.append({QString::fromLatin1(autoGeneratedType), {}});
    }
    m_pasteboard.clear();
    return m_pasteboard.write({item});
}

void TextOutput::scheduleRestore(PasteboardSnapshot snapshot, qint64 changeCount, QString written,
                                 std::chrono::milliseconds delay)
{
    m_pending = PendingRestore{std::move(snapshot), changeCount, std::move(written)};
    // A shorter delay from the settings is raised to the minimum: a delay of 0 still waits
    // minimumRestoreDelay. Starting a running timer restarts it.
    m_restoreTimer.start(std::max(delay, m_timing.minimumRestoreDelay));
}

void TextOutput::runRestore()
{
    if (!m_pending)
        return;
    const qint64 current = m_pasteboard.changeCount();
    // The count also moves for notices of our own writes that come late on
    // a busy desktop: what the clipboard holds decides.
    if (current != m_pending->changeCount && !holdsOurWrite(*m_pending)) {
        qCInfo(Log::output(), "Clipboard restore skipped: changeCount moved %ld -> %ld",
               long(m_pending->changeCount), long(current));
        m_pending.reset();
        return;
    }
    const PendingRestore pending = *m_pending;
    // A failed restore has already cleared the clipboard and may have moved the count. Taking over
    // the new count below lets usersClipboard() keep returning the saved snapshot instead of
    // capturing what is left.
    if (restoreNow(pending.snapshot)) {
        qCDebug(Log::output(), "Clipboard restored (%ld item(s))",
                long(pending.snapshot.items.size()));
        m_pending.reset();
        return;
    }
    // Keep the snapshot: the next delivery reuses it and quitting tries again.
    m_pending->changeCount = m_pasteboard.changeCount();
}

// Both the text and the mark must match: equal text alone may be another program's copy, and the
// mark alone may belong to a different write of ours. Contents lacking either entry count as
// foreign.
bool TextOutput::holdsOurWrite(const PendingRestore &pending) const
{
    const PasteboardSnapshot contents = m_pasteboard.read();
    bool ourText = false;
    bool ourMark = false;
    for (const PasteboardSnapshot::Item &item : contents.items) {
        for (const PasteboardSnapshot::Entry &entry : item) {
            if (entry.type == QLatin1String(plainTextType))
                ourText = entry.data == pending.written.toUtf8();
            else if (entry.type == QLatin1String(sourceType))
                ourMark = entry.data == sourceIdentifier();
        }
    }
    return ourText && ourMark;
}

bool TextOutput::restoreNow(const PasteboardSnapshot &snapshot)
{
    // restore() returns false only when the write is refused, and by then the clipboard has been
    // cleared.
    if (snapshot.restore(m_pasteboard))
        return true;
    qCCritical(Log::output(), "Clipboard restore failed to write %ld item(s)",
               long(snapshot.items.size()));
    // One more attempt: the user's clipboard must not stay empty.
    return snapshot.restore(m_pasteboard);
}
