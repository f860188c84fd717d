#pragma once

#include <QLabel>
#include <QStringList>

// How many take part, as a short count ("1 osoba", "3 osoby", "7 osób"),
// with the names as its tooltip and accessible name. Callers set the font
// and colour.
class MeetingParticipantsLabel : public QLabel
{
    Q_OBJECT

public:
    explicit MeetingParticipantsLabel(QStringList participants = {}, QWidget *parent = nullptr);

    void setParticipants(QStringList participants);
    const QStringList &participants() const { return m_participants; }

    static QString countText(qint64 count);
    static QString tooltip(const QStringList &participants);

private:
    QStringList m_participants;
};
