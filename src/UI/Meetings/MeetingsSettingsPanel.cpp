/*
 * Builds one set of settings rows, basic or advanced, inside m_set, and replaces that whole widget
 * when the level changes. Most controls write straight to AppSettings, and the matching changed
 * signal brings the stored value back, so a change made elsewhere shows here too. The calendar
 * part has a second source: its status line depends on both the setting and the access that
 * MeetingCalendar reports. build() must clear the pointers into the old set before a builder runs,
 * because refreshCalendar() takes a null m_calendarColumn to mean that no calendar rows exist.
 */
#include "UI/Meetings/MeetingsSettingsPanel.h"

#include "App/Settings/AppSettings.h"
#include "Meetings/Calendar/MeetingCalendar.h"
#include "Meetings/MeetingAudioRetention.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Glass/GlassSegmentedPicker.h"
#include "UI/Glass/GlassSwitchStyle.h"
#include "UI/Glass/GlassToggleRow.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Meetings/MeetingLiveState.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The margins sit on a holder and add to the column's spacing of 4, so the line stands 6 + 4 = 10
// from its neighbours.
QWidget *settingsSeparator(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->addWidget(new GlassRowSeparator(0, holder));
    return holder;
}

QWidget *indented(QWidget *content, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(44, 0, 0, 4);
    layout->setSpacing(10);
    // The holder owns the content from here on, so callers may pass a widget made without a
    // parent, and deleting the holder deletes both.
    content->setParent(holder);
    layout->addWidget(content, 1);
    return holder;
}

} // namespace

MeetingsSettingsPanel::MeetingsSettingsPanel(MeetingsSettingsServices services, SettingsLevel level,
                                             QWidget *parent)
    : GlassPanel(Options{22, 28, std::nullopt, Qt::AlignLeft, 4}, parent)
    , m_services(std::move(services))
    , m_level(level)
{
    auto *header =
        new GlassSectionHeader(tr("Spotkania"), QStringLiteral("person.2.wave.2"), nullptr, this);
    header->setContentsMargins(4, 2, 4, 4);
    addRow(header);
    // Connected once here and not in build(): the panel outlives its row sets, so a connection
    // made per build would pile up. The signal can therefore arrive at the advanced level, where
    // refreshCalendar() returns at once.
    connect(&m_services.calendar, &MeetingCalendar::accessChanged, this,
            &MeetingsSettingsPanel::refreshCalendar);
    build();
}

std::optional<QString> MeetingsSettingsPanel::calendarStatusText(CalendarAccess access)
{
    switch (access) {
    case CalendarAccess::notDetermined:
    case CalendarAccess::fullAccess:
        // Access not yet asked for is no problem to report, so it shares the empty answer with
        // full access; refreshCalendar() tells the two apart itself.
        return std::nullopt;
    case CalendarAccess::writeOnly:
        return tr("Velmora ma tylko dostęp do zapisu. Włącz pełny dostęp.");
    case CalendarAccess::denied:
    case CalendarAccess::restricted:
        return tr("Brak dostępu do kalendarza. Zezwól w Ustawieniach systemowych.");
    }
    // Reached only with a value outside the enumerators above. The switch has no default label, so
    // a compiler can warn when an enumerator is added.
    return std::nullopt;
}

void MeetingsSettingsPanel::setLevel(SettingsLevel level)
{
    // Setting the same level again keeps the rows as they are, along with the state of the audio
    // check.
    if (level == m_level)
        return;
    m_level = level;
    build();
}

GlassRow *MeetingsSettingsPanel::row(const QString &title) const
{
    if (!m_set)
        return nullptr;
    // The search goes through all descendants, so rows nested in the calendar holder are found
    // too. The first row with exactly this displayed title wins, which means the caller must pass
    // the translated text.
    for (GlassRow *row : m_set->findChildren<GlassRow *>())
        if (row->titleLabel()->text() == title)
            return row;
    return nullptr;
}

void MeetingsSettingsPanel::build()
{
    // The delete is immediate and takes the child widgets with it, along with the connections that
    // have one of them as sender or context. build() must therefore not be reached from a signal
    // of a control inside the set. On the first call m_set is null and nothing happens.
    delete m_set;
    m_retention = m_reminderMinutes = nullptr;
    m_reminderRow = m_calendarStatus = nullptr;
    m_calendarToggle = nullptr;
    m_calendarColumn = nullptr;
    // Left as it was, this text would equal the one worked out for the new set, and
    // refreshCalendar() would return before adding the status line.
    m_calendarStatusText.clear();
    m_audioCheck = nullptr;
    m_mcp = nullptr;
    m_set = new QWidget(this);
    auto *rows = new QVBoxLayout(m_set);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    if (m_level == SettingsLevel::basic)
        buildBasic(rows);
    else
        buildAdvanced(rows);
    addRow(m_set);
}

GlassToggleRow *MeetingsSettingsPanel::toggle(const QString &title, const QString &subtitle,
                                              const QString &symbol,
                                              bool (AppSettings::*read)() const,
                                              void (AppSettings::*write)(bool),
                                              void (AppSettings::*changed)())
{
    AppSettings &settings = m_services.settings;
    auto *row = new GlassToggleRow(title, subtitle, symbol, (settings.*read)(), m_set);
    // The row is the context of both connections, so they end with it; otherwise the settings
    // object, which outlives the row, would go on calling into a deleted widget.
    connect(row, &GlassToggleRow::toggled, row,
            [&settings, write](bool on) { (settings.*write)(on); });
    connect(&settings, changed, row, [row, &settings, read] { row->setOn((settings.*read)()); });
    return row;
}

void MeetingsSettingsPanel::buildBasic(QVBoxLayout *rows)
{
    AppSettings &settings = m_services.settings;
    rows->addWidget(toggle(tr("Wykrywaj spotkania"),
                           tr("Gdy aplikacja do rozmów zacznie używać mikrofonu, Velmora zapyta, "
                              "czy nagrać spotkanie."),
                           QStringLiteral("dot.radiowaves.left.and.right"),
                           &AppSettings::meetingsAutoDetect, &AppSettings::setMeetingsAutoDetect,
                           &AppSettings::meetingsAutoDetectChanged));
    rows->addWidget(toggle(
        tr("Przypominaj o poinformowaniu uczestników"),
        tr("Na początku nagrania pokazuje gotowe zdanie do skopiowania na czat."),
        QStringLiteral("megaphone"), &AppSettings::meetingsConsentReminder,
        &AppSettings::setMeetingsConsentReminder, &AppSettings::meetingsConsentReminderChanged));
    // The title contains the chord, so row() finds this one only under the filled-in text, for
    // example "Skrót Ctrl+Alt+Super+M".
    rows->addWidget(toggle(tr("Skrót %1").arg(m_services.shortcutText),
                           tr("Zaczyna i kończy nagrywanie spotkania z każdej aplikacji."),
                           QStringLiteral("command"), &AppSettings::meetingsShortcut,
                           &AppSettings::setMeetingsShortcut,
                           &AppSettings::meetingsShortcutChanged));
    rows->addWidget(buildCalendar());
    rows->addWidget(settingsSeparator(m_set));
    rows->addWidget(toggle(tr("Dokładniejszy transkrypt z chmury"),
                           tr("Po spotkaniu wysyła nagranie do chmury i zastępuje nim transkrypt z "
                              "komputera."),
                           QStringLiteral("cloud"), &AppSettings::meetingsCloudTranscript,
                           &AppSettings::setMeetingsCloudTranscript,
                           &AppSettings::meetingsCloudTranscriptChanged));
    rows->addWidget(
        toggle(tr("Poprawiaj transkrypt przez AI"),
               tr("Po spotkaniu AI poprawia źle rozpoznane słowa, nazwy i interpunkcję. "
                  "Niczego nie skraca, a oryginał da się przywrócić."),
               QStringLiteral("wand.and.stars"), &AppSettings::meetingsAICorrection,
               &AppSettings::setMeetingsAICorrection, &AppSettings::meetingsAICorrectionChanged));
    rows->addWidget(settingsSeparator(m_set));

    using Retention = MeetingAudioRetention;
    // The segments carry the enum as a plain int inside the QVariant. The initial value, the write
    // and the read back must all use the same int form for the selection to match a segment.
    m_retention = new GlassSegmentedPicker(
        {{QVariant::fromValue(int(Retention::none)), tr("Nie zachowuj"), std::nullopt},
         {QVariant::fromValue(int(Retention::days7)), tr("7 dni"), std::nullopt},
         {QVariant::fromValue(int(Retention::days30)), tr("30 dni"), std::nullopt},
         {QVariant::fromValue(int(Retention::forever)), tr("Zawsze"), std::nullopt}},
        int(settings.meetingAudioRetention()), false);
    m_retention->setAccessibleName(tr("Zachowuj nagrania spotkań"));
    connect(m_retention, &GlassSegmentedPicker::selectionWritten, this,
            [&settings](const QVariant &value) {
                settings.setMeetingAudioRetention(Retention(value.toInt()));
            });
    // With the picker as context, the connection is gone before m_retention is cleared or points
    // to the next picker.
    connect(&settings, &AppSettings::meetingAudioRetentionChanged, m_retention, [this, &settings] {
        m_retention->setSelection(int(settings.meetingAudioRetention()));
    });
    rows->addWidget(new GlassRow(tr("Zachowuj nagrania spotkań"),
                                 tr("Dotyczy tylko plików audio; transkrypcje i notatki zostają."),
                                 QStringLiteral("trash"), false, m_retention, m_set));
}

QWidget *MeetingsSettingsPanel::buildCalendar()
{
    AppSettings &settings = m_services.settings;
    auto *holder = new QWidget(m_set);
    // Must be set before follow() runs below, since refreshCalendar() does nothing without it.
    m_calendarColumn = new QVBoxLayout(holder);
    m_calendarColumn->setContentsMargins(0, 0, 0, 0);
    m_calendarColumn->setSpacing(4);
    m_calendarToggle = new GlassToggleRow(
        tr("Kalendarz"),
        tr("Nazywa spotkanie po wydarzeniu, zapisuje uczestników i przypomina o nagraniu."),
        QStringLiteral("calendar"), settings.meetingsCalendar(), holder);
    // Goes through setCalendarLink() and not straight to the setter, because switching on also has
    // to ask for access.
    connect(m_calendarToggle, &GlassToggleRow::toggled, this,
            &MeetingsSettingsPanel::setCalendarLink);
    m_calendarColumn->addWidget(m_calendarToggle);

    // The lead time goes on a line of its own under the row: beside the
    // switch it left the row's title no room in a narrow window.
    m_reminderRow = new QWidget(holder);
    auto *reminderColumn = new QVBoxLayout(m_reminderRow);
    reminderColumn->setContentsMargins(0, 0, 0, 0);
    reminderColumn->setSpacing(4);
    QList<GlassSegment> minutes{{0, tr("W chwili startu"), std::nullopt}};
    for (const int lead : {1, 2, 5})
        minutes.append({lead, tr("%1 min").arg(lead), std::nullopt});
    m_reminderMinutes = new GlassSegmentedPicker(
        minutes, settings.meetingsCalendarReminderMinutes(), false, m_reminderRow);
    m_reminderMinutes->setAccessibleName(tr("Przypominaj przed spotkaniem"));
    connect(m_reminderMinutes, &GlassSegmentedPicker::selectionWritten, this,
            [&settings](const QVariant &value) {
                settings.setMeetingsCalendarReminderMinutes(value.toInt());
            });
    auto *reminder = new GlassSwitch(GlassSwitchStyle{});
    reminder->setCheckable(true);
    // Set before the toggled connection is made, so that filling in the stored value is not
    // written back as a change.
    reminder->setChecked(settings.meetingsCalendarReminder());
    reminder->setAccessibleName(tr("Przypominaj przed spotkaniem"));
    connect(reminder, &QAbstractButton::toggled, this,
            [&settings](bool on) { settings.setMeetingsCalendarReminder(on); });
    reminderColumn->addWidget(
        new GlassRow(tr("Przypominaj przed spotkaniem"),
                     tr("Pokazuje „Nagraj” przed wydarzeniem z linkiem do rozmowy."),
                     QStringLiteral("bell"), false, reminder, m_reminderRow));
    auto *lead = new QWidget;
    auto *leadRow = new QHBoxLayout(lead);
    leadRow->setContentsMargins(0, 0, 0, 0);
    leadRow->addWidget(m_reminderMinutes, 0, Qt::AlignLeft);
    leadRow->addStretch(1);
    reminderColumn->addWidget(indented(lead, m_reminderRow));
    // The row owns this effect. follow() casts graphicsEffect() to this type without a check, so
    // the row must not be given another kind.
    m_reminderRow->setGraphicsEffect(new QGraphicsOpacityEffect(m_reminderRow));
    m_calendarColumn->addWidget(m_reminderRow);

    // Runs for a change of any of the three settings, because they depend on each other. It keeps
    // a raw pointer to the reminder switch; holder is the context of the connections, so they end
    // together with the switch.
    const auto follow = [this, reminder, &settings] {
        m_calendarToggle->setOn(settings.meetingsCalendar());
        reminder->setChecked(settings.meetingsCalendarReminder());
        m_reminderMinutes->setSelection(settings.meetingsCalendarReminderMinutes());
        // Two conditions combine here: a widget enabled under a disabled parent stays disabled in
        // Qt. With the reminder on and the calendar off, the picker is marked enabled but cannot
        // be used until the row is enabled again.
        m_reminderMinutes->setEnabled(settings.meetingsCalendarReminder());
        m_reminderRow->setEnabled(settings.meetingsCalendar());
        static_cast<QGraphicsOpacityEffect *>(m_reminderRow->graphicsEffect())
            ->setOpacity(settings.meetingsCalendar() ? 1 : 0.55);
        refreshCalendar();
    };
    for (auto signal :
         {&AppSettings::meetingsCalendarChanged, &AppSettings::meetingsCalendarReminderChanged,
          &AppSettings::meetingsCalendarReminderMinutesChanged})
        connect(&settings, signal, holder, follow);
    follow();
    return holder;
}

void MeetingsSettingsPanel::setCalendarLink(bool on)
{
    // Written before access is asked for, so the rows and the status line follow the switch
    // without waiting for the answer.
    m_services.settings.setMeetingsCalendar(on);
    // Each change asks with the value it was made for; none cancels another.
    QPointer<MeetingCalendar> calendar(&m_services.calendar);
    // The pointer and the flag are parameters and not captures: a coroutine copies its parameters
    // into its frame, while the captures would die with this temporary lambda at the first
    // suspension. The returned task is dropped, and the coroutine still runs to its end.
    [](QPointer<MeetingCalendar> calendar, bool on) -> QCoro::Task<void> {
        if (!calendar)
            co_return;
        if (on)
            co_await calendar->requestAccess();
        else
            co_await calendar->refresh();
    }(calendar, on);
}

void MeetingsSettingsPanel::refreshCalendar()
{
    if (!m_calendarColumn)
        return;
    const CalendarAccess access = m_services.calendar.access();
    QString text;
    InlineStatus::Tone tone = InlineStatus::Tone::neutral;
    QString buttonTitle;
    std::function<void()> action;
    // With the calendar off the text stays empty, which removes the line. The same happens when it
    // is on but access has not been decided yet.
    if (m_services.settings.meetingsCalendar()) {
        if (const auto problem = calendarStatusText(access)) {
            text = *problem;
            tone = InlineStatus::Tone::error;
            buttonTitle = tr("Otwórz Ustawienia systemowe");
            action = m_services.openCalendarSettings;
        } else if (access == CalendarAccess::fullAccess) {
            text = tr("Velmora widzi kalendarze z Evolution i Kalendarza GNOME. Google lub "
                      "Outlooka dodasz w Kontach online.");
            buttonTitle = tr("Konta online");
            action = m_services.openOnlineAccounts;
        }
    }
    // Comparing the text is enough, because each text here goes with one tone, one button and one
    // action. An unchanged line keeps its widgets.
    if (text == m_calendarStatusText)
        return;
    delete m_calendarStatus;
    m_calendarStatus = nullptr;
    m_calendarStatusText = text;
    if (text.isEmpty())
        return;
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new ToolStatusLine(text, tone, line));
    auto *button = new GlassButton(
        buttonTitle, GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral), line);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The action is copied into the handler, and the check is needed because calling an empty
    // std::function throws.
    connect(button, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
    row->addWidget(button, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_calendarStatus = indented(line, m_calendarColumn->parentWidget());
    // Index 1 lies between the toggle row at 0 and the reminder row, both of which were added
    // before the first refresh.
    m_calendarColumn->insertWidget(1, m_calendarStatus);
}

void MeetingsSettingsPanel::buildAdvanced(QVBoxLayout *rows)
{
    m_mcp = new MCPSettingsRow(m_services.settings, m_services.executablePath, m_services.copyText,
                               m_set);
    rows->addWidget(m_mcp);
    rows->addWidget(settingsSeparator(m_set));
    // The recorder is dereferenced here, so it must not be null once the advanced level is built.
    m_audioCheck =
        new SystemAudioCheckRow(*m_services.recorder, m_services.audioCheck,
                                m_services.isDesignPreview, m_services.previewAudioCheck, m_set);
    rows->addWidget(m_audioCheck);
    rows->addWidget(toggle(
        tr("Redukcja echa (eksperymentalna)"),
        tr("Próbuje usunąć z Twojego mikrofonu to, co słychać z głośników. "
           "Zmiana działa od następnego spotkania; z niektórymi słuchawkami "
           "Bluetooth się nie włącza."),
        QStringLiteral("waveform.badge.minus"), &AppSettings::meetingsVoiceProcessing,
        &AppSettings::setMeetingsVoiceProcessing, &AppSettings::meetingsVoiceProcessingChanged));
}
