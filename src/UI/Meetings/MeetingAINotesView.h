#pragma once

#include "Data/MeetingRecord.h"
#include "Meetings/AI/MeetingTemplate.h"
#include "UI/Meetings/InlineTextLabel.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QBoxLayout;

// The "Notatki AI" tab of one meeting: the template menu, the write or
// rewrite button, copying, the last failure and the notes themselves. It
// runs nothing: the host starts the work and hands the new record back.
class MeetingAINotesView : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void(const QString &)> onRegenerate;
        std::function<void(const QString &)> onCopy;
        std::function<void(double)> onPlay;
        InlineTextLabel::Opener openLink;
    };
    struct Action
    {
        QString title;
        QString symbol;
        bool accent = false;
        bool operator==(const Action &) const = default;
    };
    enum class Layout { writingOnly, toolbar };

    MeetingAINotesView(const MeetingRecord &meeting, bool isPending, bool isRunning,
                       Actions actions, QWidget *parent = nullptr);

    void setState(const MeetingRecord &meeting, bool isPending, bool isRunning);

    // The stored notes when not blank (as stored), else none.
    static std::optional<QString> notes(const MeetingRecord &meeting);
    static std::optional<QString> error(const MeetingRecord &meeting);
    static Action action(bool hasError, bool hasNotes);
    const MeetingTemplate &currentTemplate() const;
    Layout layoutKind() const;
    void chooseTemplate(const QString &id);
    void toggle(const QSet<int> &tasks);
    const QSet<int> &toggledTasks() const { return m_toggled; }

    // Parts shown now, for tests and the preview.
    QAbstractButton *actionButton() const { return m_action; }
    QAbstractButton *copyButton() const { return m_copy; }
    QAbstractButton *templateButton() const { return m_template; }
    QWidget *banner() const { return m_banner; }
    QWidget *caption() const { return m_caption; }
    QWidget *sections() const { return m_sections; }
    bool isCompact() const { return m_compact; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    QWidget *toolbar(bool compact);
    void pressAction();

    MeetingRecord m_meeting;
    bool m_isPending = false;
    bool m_isRunning = false;
    Actions m_actions;
    std::optional<QString> m_templateID;
    QSet<int> m_toggled;
    bool m_compact = false;
    QWidget *m_content = nullptr;
    QAbstractButton *m_action = nullptr;
    QAbstractButton *m_copy = nullptr;
    QAbstractButton *m_template = nullptr;
    QWidget *m_banner = nullptr;
    QWidget *m_caption = nullptr;
    QWidget *m_sections = nullptr;
};
