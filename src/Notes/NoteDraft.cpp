/*
 * Holds the text being typed and compares it with m_saved, the record counted as stored, to find
 * what a save must send. Each edit goes through schedule, which starts a waitThenFlush of its own;
 * after the pause, only the one whose number still equals m_plan calls flush.
 */
#include "Notes/NoteDraft.h"

#include "Support/Clock/ContinuousClock.h"

std::shared_ptr<NoteDraft> NoteDraft::make(NoteRecord note, Save save,
                                           std::chrono::milliseconds debounce, Sleep sleep)
{
    if (!sleep) {
        sleep = [](std::chrono::milliseconds interval) { return continuousSleep(interval); };
    }
    // The constructor is private, which rules out std::make_shared. Shared ownership is required,
    // as schedule and flush take pointers to the draft from itself.
    return std::shared_ptr<NoteDraft>(
        new NoteDraft(std::move(note), std::move(save), debounce, std::move(sleep)));
}

NoteDraft::NoteDraft(NoteRecord note, Save save, std::chrono::milliseconds debounce, Sleep sleep)
    : m_title(note.title)
    , m_body(note.body)
    , m_noteID(note.id)
    , m_saved(std::move(note))
    , m_save(std::move(save))
    , m_debounce(debounce)
    , m_sleep(std::move(sleep))
{}

void NoteDraft::editTitle(const QString &title)
{
    m_title = title;
    m_wasEdited = true;
    schedule();
}

void NoteDraft::editBody(const QString &body)
{
    m_body = body;
    m_wasEdited = true;
    schedule();
}

bool NoteDraft::hasUnsavedChanges() const
{
    return m_title != m_saved.title || m_body != m_saved.body;
}

bool NoteDraft::isShowing(const NoteRecord &record) const
{
    return record.id == m_noteID && record.title == m_title && record.body == m_body;
}

void NoteDraft::schedule()
{
    // Earlier waits are not cancelled but outnumbered. With a 600 ms debounce and edits at 0 and
    // 300 ms, plan 1 wakes at 600, finds m_plan at 2 and stops; plan 2 wakes at 900 and saves.
    const quint64 plan = ++m_plan;
    m_planned = true;
    auto waiting = waitThenFlush(weak_from_this(), m_sleep, m_debounce, plan);
    Q_UNUSED(waiting);
}

QCoro::Task<> NoteDraft::waitThenFlush(std::weak_ptr<NoteDraft> draft, Sleep sleep,
                                       std::chrono::milliseconds debounce, quint64 plan)
{
    auto pause = sleep(debounce);
    co_await pause;
    // Held only weakly while asleep: a draft let go saves nothing further.
    const std::shared_ptr<NoteDraft> live = draft.lock();
    if (!live || !live->m_planned || live->m_plan != plan) {
        co_return;
    }
    auto saving = live->flush();
    co_await saving;
}

QCoro::Task<> NoteDraft::flush()
{
    // Keeps the draft alive until the save has answered, even if its last outside owner lets go
    // meanwhile.
    const std::shared_ptr<NoteDraft> self = shared_from_this();
    ++m_plan;
    m_planned = false;
    if (!hasUnsavedChanges()) {
        co_return;
    }
    const NoteRecord previous = m_saved;
    NoteRecord next = previous;
    next.title = m_title;
    next.body = m_body;
    Change change{next, std::nullopt, std::nullopt};
    if (m_title != previous.title) {
        change.title = m_title;
    }
    if (m_body != previous.body) {
        change.body = m_body;
    }
    // Counted as saved while the save runs: a second flush sends only what
    // was typed after this one.
    m_saved = next;
    auto saving = m_save(std::move(change));
    const bool stored = co_await saving;
    // Makes the failed changes count as unsaved again, so a later flush resends them. If another
    // flush has moved m_saved on, its newer state is left alone.
    if (!stored && m_saved == next) {
        m_saved = previous;
    }
}
