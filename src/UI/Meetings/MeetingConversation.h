#pragma once

#include <QScrollArea>

class QVBoxLayout;

// The scrolling list of a question conversation, faded at its edges, that
// scrolls to its end whenever asked to (a new answer, a pending change) and
// opens at the newest exchange.
class MeetingConversation : public QScrollArea
{
    Q_OBJECT
public:
    explicit MeetingConversation(int spacing, QWidget *parent = nullptr);

    // Replaces every entry.
    void setEntries(const QList<QWidget *> &entries);
    // Scrolls the end into view (springing unless motion is reduced).
    void scrollToEnd();
    QWidget *content() const { return m_content; }

private:
    QWidget *m_content;
    QVBoxLayout *m_column;
};
