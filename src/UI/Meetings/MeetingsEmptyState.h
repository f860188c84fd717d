#pragma once

#include "Meetings/Calendar/CalendarAccess.h"
#include "Meetings/Calendar/CalendarEvent.h"

#include <QWidget>

#include <functional>
#include <optional>

class GlassButton;
class MeetingRecordButton;

// The card that invites the user to connect the calendar or explains what
// access is missing.
class CalendarConnectRow : public QWidget
{
    Q_OBJECT

public:
    struct Kind
    {
        // connected: the answer to "Połącz", until the user acknowledges it.
        enum class Case { connect, noAccess, connected };
        Case kind = Case::connect;
        QString text;
        bool operator==(const Kind &) const = default;
    };
    static std::optional<Kind> kind(bool isOn, bool dismissed, CalendarAccess access);
    // What the card says once "Połącz" was answered: connected (and whether
    // anything is coming up), or that no calendar could be read.
    static std::optional<Kind> afterConnect(CalendarAccess access, qsizetype upcoming);

    CalendarConnectRow(Kind kind, std::function<void()> onConnect, std::function<void()> onDismiss,
                       std::function<void()> openSettings, QWidget *parent = nullptr);

    const QList<GlassButton *> &buttons() const { return m_buttons; }
    QString text() const { return m_text; }

private:
    QList<GlassButton *> m_buttons;
    QString m_text;
};

// The face of the meetings page with no meetings and no query.
class MeetingsEmptyState : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        std::function<void()> onRecord;
        std::optional<QString> error;
        std::function<void()> onOpenModels;
        QList<CalendarEvent> upcoming;
        std::function<void(const CalendarEvent &)> onRecordEvent;
        QWidget *calendarRow = nullptr;
        // The store could not be opened: this session's meetings are not kept.
        bool storeTemporary = false;
    };

    explicit MeetingsEmptyState(Inputs inputs, QWidget *parent = nullptr);

    MeetingRecordButton *recordButton() const { return m_record; }
    GlassButton *openModelsButton() const { return m_openModels; }

private:
    MeetingRecordButton *m_record;
    GlassButton *m_openModels = nullptr;
};
