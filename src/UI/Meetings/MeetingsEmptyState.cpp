/*
 * Builds the page shown while there are no meetings to list, and the calendar card that can stand
 * at its top. kind() and afterConnect() turn the calendar's state into a Kind, or into nothing
 * when no card is due, and the CalendarConnectRow constructor turns that Kind into text and
 * buttons. MeetingsEmptyState stacks the card it is given, the upcoming events and a panel with
 * the record button. Both widgets are filled once, in their constructors, and pass clicks on
 * through the callbacks they were given.
 */
#include "UI/Meetings/MeetingsEmptyState.h"

#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassCard.h"
#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Meetings/MeetingRecordButton.h"
#include "UI/Meetings/UpcomingMeetingsStrip.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Nothing means that no card is shown. `dismissed` counts only while the calendar is off:
// kind(false, true, denied) gives nothing, but kind(true, true, denied) still reports the missing
// access.
std::optional<CalendarConnectRow::Kind> CalendarConnectRow::kind(bool isOn, bool dismissed,
                                                                 CalendarAccess access)
{
    if (!isOn)
        return dismissed ? std::nullopt : std::optional<Kind>(Kind{Kind::Case::connect, {}});
    switch (access) {
    case CalendarAccess::notDetermined:
        // Switched on but not yet decided: the offer stays. The empty text makes the constructor
        // use its standard prompt.
        return Kind{Kind::Case::connect, {}};
    case CalendarAccess::fullAccess:
        return std::nullopt;
    case CalendarAccess::writeOnly:
        return Kind{Kind::Case::noAccess,
                    tr("Velmora ma tylko dostęp do zapisu. Włącz pełny dostęp.")};
    case CalendarAccess::denied:
    case CalendarAccess::restricted:
        return Kind{Kind::Case::noAccess,
                    tr("Brak dostępu do kalendarza. Zezwól w Ustawieniach systemowych.")};
    }
    // Reached only by a value outside the cases above. Leaving out a default case lets the
    // compiler warn when an enumerator is added.
    return std::nullopt;
}

// The card's state after an attempt to connect. Unlike kind(), full access gives a confirmation
// here instead of nothing, and an undecided state gives an explanation in place of the standard
// prompt. `upcoming` matters only with full access: 0 picks the text about the next 12 hours, 1 or
// more the one about events on the page.
std::optional<CalendarConnectRow::Kind> CalendarConnectRow::afterConnect(CalendarAccess access,
                                                                         qsizetype upcoming)
{
    switch (access) {
    case CalendarAccess::fullAccess:
        return Kind{Kind::Case::connected,
                    upcoming > 0 ? tr("Kalendarz połączony. Nadchodzące spotkania widać na tej "
                                      "stronie, a przed rozmową przypomnę o nagraniu.")
                                 : tr("Kalendarz połączony. W najbliższych 12 godzinach nie ma w "
                                      "nim spotkań; gdy się pojawią, zobaczysz je tutaj.")};
    case CalendarAccess::notDetermined:
        // Still a connect case, so the button to try again stays; the text is not empty and so
        // replaces the standard prompt.
        return Kind{Kind::Case::connect,
                    tr("Nie udało się połączyć: na tym komputerze nie ma kalendarza, który "
                       "Velmora może odczytać. Google i Outlook działają po dodaniu w Kontach "
                       "online.")};
    case CalendarAccess::writeOnly:
    case CalendarAccess::denied:
    case CalendarAccess::restricted:
        // With isOn true the `dismissed` argument is not read, so these three states get the same
        // noAccess texts as in kind().
        return kind(true, false, access);
    }
    return std::nullopt;
}

// Which callbacks are used depends on the case: connect takes onDismiss and onConnect, connected
// only onDismiss, and noAccess only openSettings. The others are dropped.
CalendarConnectRow::CalendarConnectRow(Kind kind, std::function<void()> onConnect,
                                       std::function<void()> onDismiss,
                                       std::function<void()> openSettings, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new GlassCard({GlassCard::Style::inset, 12, 18, 0}, this);
    outer->addWidget(card);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new GlassSymbolView(QStringLiteral("calendar"), 15, GlassColor::accent, card));
    // Only a connect case with no text of its own gets the standard prompt; any other text is
    // shown as it came. m_text keeps what is shown.
    m_text = kind.kind == Kind::Case::connect && kind.text.isEmpty()
                 ? tr("Połącz kalendarz: spotkania dostaną tytuły i uczestników z wydarzeń, a "
                      "przed rozmową przypomnę o nagraniu. Google i Outlook działają po dodaniu w "
                      "Kontach online.")
                 : kind.text;
    auto *text = new GlassLabel(m_text, GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                                GlassColor::textSecondary, card);
    text->setWrapping();
    row->addWidget(text, 1);
    // Adds a button to the right of the text and to m_buttons, so the list follows the order on
    // screen: for connect, index 0 dismisses and index 1 connects. The click handler holds its own
    // copy of the action, as the parameter is gone by the time of a click; an empty action makes
    // the click do nothing.
    const auto add = [&](GlassButton *button, std::function<void()> action) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(button, &QAbstractButton::clicked, this, [action] {
            if (action)
                action();
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.append(button);
    };
    using Style = GlassButtonStyle;
    if (kind.kind == Kind::Case::connect) {
        add(new GlassButton(tr("Nie teraz"), Style::smallCapsule(Style::Kind::neutral), card),
            std::move(onDismiss));
        add(new GlassButton(tr("Połącz"), Style::smallCapsule(Style::Kind::accent), card),
            std::move(onConnect));
    } else if (kind.kind == Kind::Case::connected) {
        add(new GlassButton(tr("OK"), Style::smallCapsule(Style::Kind::neutral), card),
            std::move(onDismiss));
    } else {
        add(new GlassButton(tr("Otwórz Ustawienia systemowe"),
                            Style::smallCapsule(Style::Kind::neutral), card),
            std::move(openSettings));
    }
    card->addRow(row);
}

namespace {

// Limits the content's width while the holder around it may fill the page. With side margins of
// 22, a page 1000 wide offers 956 and a block capped at 760 stops there; a page 600 wide offers
// 556, so the cap has no effect.
QWidget *capped(QWidget *content, int width, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    content->setMaximumWidth(width);
    holder->setLayout(centredRow(content));
    return holder;
}

} // namespace

// Blocks are added from top to bottom, and an absent one leaves no gap, as its holder is never
// made. The calendar row is created by the caller but becomes a child of this page once it is laid
// out, so it is deleted with the page.
MeetingsEmptyState::MeetingsEmptyState(Inputs inputs, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    // From the page's top, as the listed page stands: centred, a short
    // window left an empty band above the calendar's card.
    column->setContentsMargins(22, 14, 22, 24);
    column->setSpacing(24);
    if (inputs.calendarRow)
        column->addWidget(capped(inputs.calendarRow, 760, this));
    // The strip gets the time at which the page is built.
    if (!inputs.upcoming.isEmpty())
        column->addWidget(
            capped(new UpcomingMeetingsStrip(inputs.upcoming, QDateTime::currentDateTime(),
                                             inputs.onRecordEvent),
                   760, this));
    // Has no parent until capped() lays it out at the end; the widgets inside are its children
    // from the start.
    auto *panel = new GlassPanel({32, 28, std::nullopt, Qt::AlignHCenter, 12});
    auto *badge =
        new GlassIconBadge(QStringLiteral("person.2.wave.2"), 52, GlassColor::accent, panel);
    panel->addRow(badge);
    // With a temporary store only the title and the hint change; the record button below is
    // offered either way.
    auto *title = new GlassLabel(inputs.storeTemporary ? tr("Biblioteka nie została otwarta")
                                                       : tr("Tu pojawią się Twoje spotkania."),
                                 GlassFont::face(QStringLiteral("Manrope-SemiBold"), 17),
                                 GlassColor::textPrimary, panel);
    title->setWrapping();
    title->setAlignment(Qt::AlignHCenter);
    // Unaligned rows keep their height for width; the text centres itself.
    panel->rows()->addWidget(title);
    auto *hint = new GlassLabel(
        inputs.storeTemporary ? tr("Spotkania z tej sesji pokażą się tutaj, ale nie "
                                   "zostaną zachowane po zamknięciu aplikacji.")
                              : tr("Nagraj pierwsze, a Velmora zapisze, kto co powiedział."),
        GlassFont::face(QStringLiteral("Inter-Regular"), 14), GlassColor::textSecondary, panel);
    hint->setWrapping();
    hint->setAlignment(Qt::AlignHCenter);
    panel->rows()->addWidget(hint);
    m_record = new MeetingRecordButton(false, inputs.onRecord, panel);
    panel->addRow(m_record);
    if (inputs.error)
        panel->addRow(new ToolStatusLine(*inputs.error, InlineStatus::Tone::error, panel));
    // The button exists only when there is a callback, which is why its handler can call the
    // action without the check the calendar row makes. The handler keeps a copy, since `inputs`
    // ends with the constructor.
    if (inputs.onOpenModels) {
        m_openModels =
            new GlassButton(tr("Otwórz Modele"),
                            GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral), panel);
        m_openModels->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(m_openModels, &QAbstractButton::clicked, this,
                [action = inputs.onOpenModels] { action(); });
        panel->addRow(m_openModels);
    }
    column->addWidget(capped(panel, 440, this));
    // Takes up the spare height, so the blocks stay at the top of a tall window.
    column->addStretch(1);
}
