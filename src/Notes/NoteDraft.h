#pragma once

#include "Data/NoteRecord.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The editing buffer of the open note: its title and body as typed, saved
// once a pause follows the last change, or at once when flushed. Main thread
// only; kept by a shared pointer, since a flush may outlive the view.
class NoteDraft : public std::enable_shared_from_this<NoteDraft>
{
public:
    // What a save is asked to store.
    struct Change
    {
        // The last saved record with the current title and body put in.
        NoteRecord record;
        // Only what differs from the last saved record.
        std::optional<QString> title;
        std::optional<QString> body;

        bool operator==(const Change &) const = default;
    };
    // True when stored (or the note is gone), false on a store error.
    using Save = std::function<QCoro::Task<bool>(Change)>;
    using Sleep = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    static constexpr std::chrono::milliseconds defaultDebounce{600};

    static std::shared_ptr<NoteDraft> make(NoteRecord note, Save save,
                                           std::chrono::milliseconds debounce = defaultDebounce,
                                           Sleep sleep = {});

    const QUuid &noteID() const { return m_noteID; }
    const QString &title() const { return m_title; }
    const QString &body() const { return m_body; }
    // An edit: sets the text, marks the draft edited and schedules a save.
    void editTitle(const QString &title);
    void editBody(const QString &body);
    bool wasEdited() const { return m_wasEdited; }

    bool hasUnsavedChanges() const;
    // The same note with exactly this title and body.
    bool isShowing(const NoteRecord &record) const;

    // Plans a save after the debounce, replacing a planned one.
    void schedule();
    // Saves pending changes now; nothing when there are none.
    QCoro::Task<> flush();

private:
    NoteDraft(NoteRecord note, Save save, std::chrono::milliseconds debounce, Sleep sleep);
    static QCoro::Task<> waitThenFlush(std::weak_ptr<NoteDraft> draft, Sleep sleep,
                                       std::chrono::milliseconds debounce, quint64 plan);

    QString m_title;
    QString m_body;
    const QUuid m_noteID;
    bool m_wasEdited = false;
    NoteRecord m_saved;
    Save m_save;
    std::chrono::milliseconds m_debounce;
    Sleep m_sleep;
    // The planned save that may still run; a new plan or a flush moves it on.
    quint64 m_plan = 0;
    bool m_planned = false;
};
