/*
 * Fills a plain label with a short count of the participants and puts their names, joined by
 * commas, into its tooltip and accessible name; each setParticipants() call replaces all three.
 */
#include "UI/Meetings/MeetingParticipantsLabel.h"

MeetingParticipantsLabel::MeetingParticipantsLabel(QStringList participants, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setParticipants(std::move(participants));
}

void MeetingParticipantsLabel::setParticipants(QStringList participants)
{
    m_participants = std::move(participants);
    setText(countText(m_participants.size()));
    const QString names = tooltip(m_participants);
    setToolTip(names);
    setAccessibleName(names);
}

QString MeetingParticipantsLabel::countText(qint64 count)
{
    // Polish has three forms; each is its own catalogue entry so English
    // can word them as it likes.
    if (count == 1)
        return tr("1 osoba");
    // The last digit picks the form, except after 12 to 14: 22 and 104 take "osoby", while 12 and
    // 112 end in 2 yet take "osób". Zero falls through to "osób" as well.
    const qint64 lastDigit = count % 10;
    const qint64 lastTwo = count % 100;
    if (lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14))
        return tr("%1 osoby").arg(count);
    return tr("%1 osób").arg(count);
}

QString MeetingParticipantsLabel::tooltip(const QStringList &participants)
{
    return tr("Uczestnicy: %1").arg(participants.join(QStringLiteral(", ")));
}
