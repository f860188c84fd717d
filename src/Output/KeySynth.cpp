/*
 * Sends Ctrl chords as timed key events, with the key code looked up in the layout for each chord.
 * postPaste() and postCopy() differ in the key, the modifiers that may stay held and the bound,
 * and share command(). That one checks trust, waits for foreign modifiers, then posts. It uses
 * members across suspensions, so the object must outlive the task.
 */
#include "Output/KeySynth.h"

#include "Output/OutputLog.h"

#include <QCoroTimer>

KeySynth::KeySynth(KeyEventPosting &poster, KeyboardLayout &layout, std::function<bool()> isTrusted,
                   HeldModifierRelease *heldKeys, std::chrono::milliseconds gap)
    : m_poster(poster)
    , m_layout(layout)
    , m_isTrusted(std::move(isTrusted))
    , m_heldKeys(heldKeys)
    , m_gap(gap)
{}

QCoro::Task<bool> KeySynth::postPaste()
{
    const quint32 v = m_layout.keyCode('v', KeyboardLayout::ansiV);
    auto task = command(v, QStringLiteral("Ctrl+V"), {controlKeyCode, v}, std::nullopt);
    co_return co_await task;
}

QCoro::Task<bool> KeySynth::postCopy(std::optional<std::chrono::milliseconds> heldBound)
{
    const quint32 c = m_layout.keyCode('c', KeyboardLayout::ansiC);
    // Control is left out of the list, so clear() treats a held Ctrl as foreign.
    auto task = command(c, QStringLiteral("Ctrl+C"), {c}, heldBound);
    co_return co_await task;
}

QCoro::Task<bool> KeySynth::command(quint32 keyCode, QString name, QList<quint32> mayStayHeld,
                                    std::optional<std::chrono::milliseconds> heldBound)
{
    if (!m_isTrusted()) {
        qCCritical(Log::output(), "%s not posted: Accessibility not trusted", qUtf8Printable(name));
        co_return false;
    }
    if (m_heldKeys) {
        // The outcome is not used: the chord follows whether keys were let go or released.
        auto clearing = m_heldKeys->clear(std::move(mayStayHeld), heldBound);
        co_await clearing;
    }
    const std::pair<quint32, bool> sequence[] = {
        {controlKeyCode, true}, {keyCode, true}, {keyCode, false}, {controlKeyCode, false}};
    for (size_t index = 0; index < std::size(sequence); ++index) {
        if (!m_poster.post(sequence[index].first, sequence[index].second)) {
            // Never leave Ctrl held down in the user's session.
            if (index > 0)
                m_poster.post(controlKeyCode, false);
            qCCritical(Log::output(), "%s not posted: key event failed", qUtf8Printable(name));
            co_return false;
        }
        // Four events have three gaps, 30 ms at the default of 10; none follows the last.
        if (index + 1 < std::size(sequence))
            co_await QCoro::sleepFor(m_gap);
    }
    qCDebug(Log::output(), "%s posted (key code 0x%s)", qUtf8Printable(name),
            qPrintable(QString::number(keyCode, 16).toUpper()));
    co_return true;
}
