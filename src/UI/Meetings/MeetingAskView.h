#pragma once

#include "Data/MeetingRecord.h"
#include "UI/Meetings/InlineTextLabel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class GlassTextField;
class MeetingConversation;
class MeetingSuggestionChips;
class QAbstractButton;
class ConfirmSheet;

// The "Zapytaj" tab of one meeting: the questions asked so far with their
// answers, the one being answered, ready questions while there are none,
// and the field with the send and clear buttons. It keeps only the draft
// and the confirmation; asking, clearing and playing are the host's.
class MeetingAskView : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        // Always a trimmed, non-empty question.
        std::function<void(const QString &)> onAsk;
        std::function<void()> onClear;
        std::function<void(double)> onPlay;
        InlineTextLabel::Opener openLink;
    };
    enum class State { recording, pending, empty, withQuestions };

    MeetingAskView(const MeetingRecord &meeting, bool isRecording,
                   std::optional<QString> pendingQuestion, Actions actions,
                   QWidget *parent = nullptr);

    void setState(const MeetingRecord &meeting, bool isRecording,
                  std::optional<QString> pendingQuestion);
    static State state(const MeetingRecord &meeting, bool isRecording,
                       const std::optional<QString> &pending);
    State state() const { return state(m_meeting, m_isRecording, m_pending); }
    static QStringList suggestions();

    void send(const QString &text);
    bool isBlank() const;
    // Opens "Wyczyścić pytania?".
    void confirmClear();

    GlassTextField *field() const { return m_field; }
    QAbstractButton *sendButton() const { return m_send; }
    QAbstractButton *clearButton() const { return m_clear; }
    MeetingSuggestionChips *chips() const { return m_chips; }
    QWidget *caption() const { return m_caption; }
    ConfirmSheet *confirmation() const;
    MeetingConversation *conversation() const { return m_conversation; }

private:
    void build();
    void refreshControls();
    QWidget *exchange(const MeetingQuestion &question);

    MeetingRecord m_meeting;
    bool m_isRecording = false;
    std::optional<QString> m_pending;
    Actions m_actions;
    QString m_draft;
    QWidget *m_body = nullptr;
    MeetingConversation *m_conversation = nullptr;
    GlassTextField *m_field = nullptr;
    QAbstractButton *m_send = nullptr;
    QAbstractButton *m_clear = nullptr;
    MeetingSuggestionChips *m_chips = nullptr;
    QWidget *m_caption = nullptr;
    QPointer<ConfirmSheet> m_confirmation;
};
