#pragma once

#include "UI/Meetings/InlineTextLabel.h"

#include <QDialog>
#include <QUuid>

#include <functional>
#include <optional>

class GlassTextField;
class MeetingAskRuns;
class MeetingConversation;
class MeetingSuggestionChips;
class QAbstractButton;

// "Zapytaj wszystkie spotkania": the questions asked across the library since
// launch with their answers, the one being answered, ready questions while
// none was asked, and the field. A window-modal dark sheet; Escape or the
// close button closes it, a running question goes on.
class LibraryAskPanel : public QDialog
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void(QUuid, std::optional<double>)> onOpen;
        std::function<void(QUuid)> onOpenNote;
        InlineTextLabel::Opener openLink;
    };
    enum class State { empty, pending, answered };

    LibraryAskPanel(MeetingAskRuns &runs, Actions actions, QWidget *parent = nullptr);

    static QStringList suggestions();
    State state() const;
    // Asks the draft (untrimmed: the runner trims); empties it when taken.
    void sendDraft();
    void ask(const QString &question);

    QString draft() const { return m_draft; }
    GlassTextField *field() const { return m_field; }
    QAbstractButton *sendButton() const { return m_send; }
    QAbstractButton *closeButton() const { return m_close; }
    MeetingSuggestionChips *chips() const { return m_chips; }
    MeetingConversation *conversation() const { return m_conversation; }

    QSize sizeHint() const override { return {640, 620}; }

private:
    void refresh();
    void refreshControls();

    MeetingAskRuns &m_runs;
    Actions m_actions;
    QString m_draft;
    MeetingConversation *m_conversation;
    MeetingSuggestionChips *m_chips;
    GlassTextField *m_field;
    QAbstractButton *m_send;
    QAbstractButton *m_close;
};
