#pragma once

#include <QWidget>

class QLabel;

// One asked question as a chat bubble at the trailing edge, only as wide as
// its text, with at least 48 px free on the leading side.
class MeetingQuestionBubble : public QWidget
{
    Q_OBJECT
public:
    explicit MeetingQuestionBubble(const QString &text, QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }

private:
    QLabel *m_label;
};
