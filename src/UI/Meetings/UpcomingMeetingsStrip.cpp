/*
 * Builds a heading over a row of cards for the next calendar events, at most three, each with its
 * start time, title and a record button. The constructor passes its events through visible(),
 * which filters, sorts and cuts them, then fills each card using time() and title(). The strip is
 * a snapshot for the given `now`: nothing here updates the cards later, so fresh events or a later
 * time need a new strip.
 */
#include "UI/Meetings/UpcomingMeetingsStrip.h"

#include "Meetings/MeetingDateText.h"
#include "Meetings/MeetingRecorder.h"
#include "Support/Clock/LocalTimeZone.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassCard.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassShadow.h"
#include "UI/Meetings/MeetingParticipantsLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

QList<CalendarEvent> UpcomingMeetingsStrip::visible(QList<CalendarEvent> events,
                                                    const QDateTime &now)
{
    // Both bounds are strict. With `now` at 10:00, an event from 9:30 to 10:00 is dropped, one
    // from 9:30 to 10:30 stays as running, and one starting exactly at the horizon is left out.
    const QDateTime horizon = now.addSecs(horizonSeconds);
    QList<CalendarEvent> passing;
    for (const CalendarEvent &event : events)
        if (!event.isAllDay && event.end > now && event.start < horizon)
            passing.append(event);
    // Sorting comes before the cut so that the earliest events are the ones kept; the id settles
    // equal starts, whatever order the events came in.
    std::stable_sort(passing.begin(), passing.end(),
                     [](const CalendarEvent &a, const CalendarEvent &b) {
                         if (a.start != b.start)
                             return a.start < b.start;
                         return a.id < b.id;
                     });
    // first() must not be asked for more than the list holds, hence the minimum: five passing
    // events give three, two give two, none gives an empty list.
    return passing.first(std::min<qsizetype>(3, passing.size()));
}

QString UpcomingMeetingsStrip::time(const QDateTime &date, const QLocale &locale,
                                    const QTimeZone &zone)
{
    // In a CLDR skeleton `j` asks for the locale's preferred hour cycle, so the same moment may
    // read 14:30 or 2:30 PM.
    return MeetingDateText::bySkeleton(date, QStringLiteral("jmm"), locale, zone);
}

QString UpcomingMeetingsStrip::title(const CalendarEvent &event)
{
    // Only an empty title falls back to the default one; a title of spaces is kept as it is.
    if (!event.title.isEmpty())
        return event.title;
    return MeetingRecorder::defaultTitle(event.callApp, event.start);
}

UpcomingMeetingsStrip::UpcomingMeetingsStrip(const QList<CalendarEvent> &events,
                                             const QDateTime &now,
                                             std::function<void(const CalendarEvent &)> onRecord,
                                             QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(tr("Nadchodzące"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *heading = new GlassLabel(tr("Nadchodzące"), GlassFont::ui(12, QFont::Normal),
                                   GlassColor::textSecondary, this);
    heading->setShadow(0.25);
    heading->setContentsMargins(4, 0, 0, 0);
    column->addWidget(heading);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    for (const CalendarEvent &event : visible(events, now)) {
        auto *card = new GlassCard({GlassCard::Style::inset, 14, 18, 6}, this);
        // Its own small shadow: black at 25 %, 4 pt, 1 pt down.
        new GlassShadowCaster(
            card,
            [] {
                return GlassShadowSpec{blackAt(0.25), 4, 1};
            },
            [] { return GlassShape::roundedRectangle(18); });
        auto *top = new QHBoxLayout;
        top->setSpacing(8);
        auto *start =
            new GlassLabel(time(event.start, QLocale(), localTimeZone()),
                           GlassFont::ui(13, QFont::Medium), GlassColor::textSecondary, card);
        start->setSingleLine(Qt::ElideNone);
        top->addWidget(start);
        // The start alone is enough to tell a running event, since visible() has already dropped
        // those that ended.
        if (event.start <= now)
            top->addWidget(
                new GlassBadge(tr("Trwa"), std::nullopt, GlassBadge::Tone::accent, card));
        top->addStretch(1);
        if (event.callApp)
            top->addWidget(new GlassBadge(*event.callApp, QStringLiteral("video"),
                                          GlassBadge::Tone::neutral, card));
        card->addRow(top);
        auto *name = new GlassLabel(title(event), GlassFont::ui(14, QFont::DemiBold),
                                    GlassColor::textPrimary, card);
        // A second line in a narrow window before the title is cut.
        name->setWrapping(2);
        card->addRow(name);
        auto *bottom = new QHBoxLayout;
        bottom->setSpacing(10);
        if (!event.participants.isEmpty()) {
            auto *participants = new MeetingParticipantsLabel(event.participants, card);
            participants->setFont(GlassFont::face(QStringLiteral("Inter-Regular"), 12));
            // A changed copy of the label's own palette, so its other colours stay as they were.
            QPalette palette = participants->palette();
            palette.setColor(QPalette::WindowText, GlassColor::textSecondary);
            participants->setPalette(palette);
            bottom->addWidget(participants);
        }
        // Added with or without participants, so the button keeps to the far end of the card.
        bottom->addStretch(1);
        auto *record =
            new GlassButton(tr("Nagraj"), QStringLiteral("record.circle"),
                            GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::accent), card);
        record->setEnabled(bool(onRecord));
        // The lambda copies the event: `event` refers into the temporary list from visible(),
        // which is gone once the loop ends, long before a press.
        connect(record, &QAbstractButton::clicked, this, [onRecord, event] {
            if (onRecord)
                onRecord(event);
        });
        // Appended in card order, so a button's index matches its event's place in visible().
        m_buttons.append(record);
        bottom->addWidget(record);
        card->addRow(bottom);
        // Equal stretch gives the cards an equal claim to the row's spare width.
        row->addWidget(card, 1);
    }
    column->addLayout(row);
}
