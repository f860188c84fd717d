/*
 * Reads the text selected in another application, first over the accessibility bus and then by a
 * synthetic copy, and later makes sure the same text is selected before a paste. The public
 * methods hand a copy of the environment to free coroutines, which do the work without touching
 * the reader again. Bus calls run on the worker with the time left until a shared deadline. A copy
 * borrows the user's clipboard and puts it back on each way out. A selection read over the bus
 * carries its field and range, which reselecting needs; one read by a copy has neither.
 */
#include "Learning/SelectionReader.h"

#include "App/Base/Log.h"
#include "Learning/EditWatcher.h"
#include "Learning/LearningLog.h"
#include "Output/Pasteboard.h"
#include "Output/TextOutput.h"

#include <algorithm>

namespace {

using Selection = SelectionReader::Selection;
using Milliseconds = SelectionReader::Milliseconds;

// What the bus shows of the focused element of a process.
struct Seen
{
    // False when the process shows no focused element, the one case in which looking again may
    // help.
    bool found = false;
    bool secure = false;
    // Set only for a range that is not empty and lies within the field's text.
    std::optional<Selection> selection;
};

Seen seeFocused(AXText &ax, qint64 pid)
{
    const std::optional<AXElementRef> element = ax.focusedElement(pid);
    if (!element)
        return {};
    // A password's selection is never asked for.
    if (ax.isSecure(*element))
        return {true, true, std::nullopt};
    const std::optional<TextRange> range = ax.selectedRange(*element);
    const std::optional<QString> value = ax.value(*element);
    // Range and text come from two calls, and the field may change between them. A range past the
    // end is dropped, as mid() would quietly cut it short: location 10 and length 5 in a text of
    // 12 would give 2 characters.
    if (!range || !value || range->length <= 0 || range->end() > value->size())
        return {true, false, std::nullopt};
    return {true, false, Selection{value->mid(range->location, range->length), element, range}};
}

// The focused element's selection, read on the worker under the deadline.
// A field that has no focus yet is looked for again until the deadline: it
// gets the focus back from the shortcut's grab a moment after the keys are
// let go.
QCoro::Task<std::optional<Seen>> readFocused(SelectionReader::Environment env, qint64 pid)
{
    // One deadline for all attempts together, so retries do not lengthen the wait.
    const Milliseconds deadline = env.now() + SelectionReader::accessibilityDeadline;
    for (;;) {
        // Kept at 1 ms or more, so a deadline just passed does not turn into a zero or negative
        // timeout.
        const Milliseconds left = std::max(deadline - env.now(), Milliseconds(1));
        auto reading = EditWatcher::offMain<Seen>(
            *env.accessibility, left, [pid](AXText &ax) { return seeFocused(ax, pid); });
        const std::optional<Seen> seen = co_await reading;
        // Ends on no answer, on a focused element, or when the next pause would reach the
        // deadline. With 300 ms and a pause of 25, an attempt that ends at 274 ms is followed by
        // another and one that ends at 275 is not.
        if (!seen || seen->found || env.now() + SelectionReader::focusRetry >= deadline)
            co_return seen;
        auto pausing = env.sleep(SelectionReader::focusRetry);
        co_await pausing;
    }
}

QCoro::Task<std::optional<QString>> copyWith(SelectionReader::Environment env)
{
    // The user's own clipboard, including what a delivery still means to put back.
    const PasteboardSnapshot users = env.output->takeOverClipboard();
    // Noted after the clipboard was taken over and before the keys are posted, so that only a
    // change from here on counts as the copy's answer.
    const qint64 noted = env.pasteboard->changeCount();
    auto posting = env.postCopy();
    const bool posted = co_await posting;
    if (!posted) {
        users.restore(*env.pasteboard);
        co_return std::nullopt;
    }
    const Milliseconds deadline = env.now() + SelectionReader::copyWait;
    while (env.pasteboard->changeCount() == noted && env.now() < deadline) {
        auto sleeping = env.sleep(SelectionReader::copyPoll);
        co_await sleeping;
    }
    std::optional<QString> copied;
    // Looked at once more after the loop, so a copy that landed during the last pause still
    // counts. The contents must be read before the user's are put back.
    if (env.pasteboard->changeCount() != noted)
        copied = SelectionReader::plainText(env.pasteboard->read());
    else
        qCInfo(Log::learning(), "Fix selection: the copy left the clipboard unchanged");
    users.restore(*env.pasteboard);
    co_return copied;
}

QCoro::Task<std::optional<Selection>> readWith(SelectionReader::Environment env, FixTarget target)
{
    // A missing callback counts as not trusted, and nothing is read at all.
    if (!env.isTrusted || !env.isTrusted())
        co_return std::nullopt;
    // The answer is not used: when the keys are still down after the wait, the reading goes on
    // anyway.
    if (env.letGo) {
        auto releasing = env.letGo(SelectionReader::modifierWait);
        co_await releasing;
    }
    if (env.accessibility) {
        auto reading = readFocused(env, target.pid);
        const std::optional<Seen> seen = co_await reading;
        // Must come before the fall-back below, or the copy would be tried on a password field.
        if (seen && seen->secure) {
            qCInfo(Log::learning(), "Fix selection: a password field is focused in %s",
                   qUtf8Printable(Log::application(target.bundleID)));
            co_return std::nullopt;
        }
        // A selection of blanks alone goes on to the copy; any other is returned untrimmed, since
        // reselecting compares the exact text.
        if (seen && seen->selection && !seen->selection->text.trimmed().isEmpty()) {
            qCInfo(Log::learning(), "Fix selection: read over the accessibility bus");
            co_return seen->selection;
        }
        qCInfo(Log::learning(), "Fix selection: %s, copying instead",
               !seen         ? "the accessibility bus did not answer in time"
               : seen->found ? "the focused field shows no selection on the accessibility bus"
                             : "no focused field on the accessibility bus");
    }
    // Asked only here, because the exclusion concerns the copy: an excluded application may still
    // be read over the bus.
    if (SelectionReader::isExcluded(target.bundleID)) {
        qCInfo(Log::learning(), "Fix selection: no copy into %s",
               qUtf8Printable(Log::application(target.bundleID)));
        co_return std::nullopt;
    }
    auto copying = copyWith(std::move(env));
    const std::optional<QString> copied = co_await copying;
    if (!copied)
        co_return std::nullopt;
    co_return Selection{*copied, std::nullopt, std::nullopt};
}

// refused is worth another try while time is left; textMoved is final, as the range no longer
// points at the text.
enum class Reselected { selected, refused, textMoved };

// Selects the range again when the field still holds the text there.
Reselected selectAgain(AXText &ax, const Selection &selection)
{
    // Needs both field and range; reselectWith() checks them before it comes this way.
    const AXElementRef &field = *selection.field;
    const TextRange &range = *selection.range;
    const std::optional<QString> value = ax.value(field);
    if (!value)
        return Reselected::refused;
    if (value->mid(range.location, range.length) != selection.text)
        return Reselected::textMoved;
    if (ax.selectedRange(field) == range)
        return Reselected::selected;
    ax.setSelectedRange(field, range);
    // Judged by reading the selection back, so a field that takes the call and keeps another
    // selection counts as refused.
    return ax.selectedRange(field) == range ? Reselected::selected : Reselected::refused;
}

// Over the bus, asked again while the field is still taking the keyboard
// back (a toolkit may reset its selection on focus-in), within the bound.
QCoro::Task<bool> reselectOverTheBus(SelectionReader::Environment env, Selection selection)
{
    const Milliseconds deadline = env.now() + SelectionReader::reselectDeadline;
    for (int attempt = 1;; ++attempt) {
        const Milliseconds left = std::max(deadline - env.now(), Milliseconds(1));
        auto selecting =
            EditWatcher::offMain<Reselected>(*env.accessibility, left, [selection](AXText &ax) {
                return selectAgain(ax, selection);
            });
        const std::optional<Reselected> outcome = co_await selecting;
        if (outcome == Reselected::selected)
            co_return true;
        const bool timeLeft = env.now() + SelectionReader::reselectRetry < deadline;
        // No answer and refused are both tried again until the next pause would reach the
        // deadline.
        if (outcome == Reselected::textMoved || !timeLeft) {
            qCInfo(Log::learning(),
                   "Fix selection: the selection could not be set again over the accessibility "
                   "bus (%s, %d attempt(s)), checking it by a copy",
                   !outcome                           ? "no answer in time"
                   : outcome == Reselected::textMoved ? "the text moved"
                                                      : "the field kept another selection",
                   attempt);
            co_return false;
        }
        auto pausing = env.sleep(SelectionReader::reselectRetry);
        co_await pausing;
    }
}

QCoro::Task<bool> reselectWith(SelectionReader::Environment env, FixTarget target,
                               Selection selection)
{
    if (env.accessibility && selection.field && selection.range) {
        auto selecting = reselectOverTheBus(env, selection);
        if (co_await selecting)
            co_return true;
    }
    // With the bus out of the question and no copy allowed, nothing can confirm the selection, so
    // the answer is no.
    if (SelectionReader::isExcluded(target.bundleID))
        co_return false;
    // The text read by a copy can only be checked: copied again, it is
    // still the field's selection.
    auto copying = copyWith(std::move(env));
    const std::optional<QString> copied = co_await copying;
    // An exact comparison; a copy that gave nothing never equals the text.
    if (copied == selection.text)
        co_return true;
    qCInfo(Log::learning(), "Fix selection: %s no longer has the text selected",
           qUtf8Printable(Log::application(target.bundleID)));
    co_return false;
}

} // namespace

SelectionReader::SelectionReader(Environment environment)
    : m_env(std::move(environment))
{}

QCoro::Task<std::optional<SelectionReader::Selection>> SelectionReader::read(FixTarget target)
{
    return readWith(m_env, std::move(target));
}

QCoro::Task<std::optional<QString>> SelectionReader::copySelection()
{
    return copyWith(m_env);
}

QCoro::Task<bool> SelectionReader::reselect(FixTarget target, Selection selection)
{
    return reselectWith(m_env, std::move(target), std::move(selection));
}

bool SelectionReader::isExcluded(const std::optional<QString> &bundleID)
{
    // An application without an ID is not taken as excluded.
    return bundleID && EditWatcher::excludedBundleIDs().contains(*bundleID);
}

std::optional<QString> SelectionReader::plainText(const PasteboardSnapshot &contents)
{
    // The first type is looked for in all items before the second one is tried, so the order of
    // the types decides, not that of the items.
    for (const QString &type :
         {QString::fromLatin1(TextOutput::plainTextType), QStringLiteral("text/plain")}) {
        for (const PasteboardSnapshot::Item &item : contents.items) {
            for (const PasteboardSnapshot::Entry &entry : item) {
                if (entry.type == type)
                    return QString::fromUtf8(entry.data);
            }
        }
    }
    return std::nullopt;
}
