#pragma once

#include "Data/MeetingRecord.h"
#include "UI/Meetings/MeetingTranscriptJump.h"

#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

enum class MeetingDetailTab { notes, transcript, aiNotes, ask };

// What the meetings page hands its detail column; a new selection is new
// inputs for the same pane.
struct MeetingDetailInputs
{
    QUuid meetingID;
    int reloadToken = 0; // the page's list version: every change reloads
    MeetingDetailTab tab = MeetingDetailTab::transcript;
    std::optional<MeetingTranscriptJump> jump;
    bool startsEditingTitle = false;
};

// What the detail asks of the page.
struct MeetingDetailActions
{
    std::function<void(const QString &)> onCopy;
    std::function<void(QUuid)> onDelete;
    std::function<void(QUuid)> onDeleteAudio;
    std::function<void()> onOpenModels;
    std::function<void(const MeetingRecord &)> onRenamed;
    std::function<void(MeetingDetailTab)> onTabChanged; // the page owns the tab
};

// The detail column as the page sees it; the page never knows the concrete view.
class MeetingDetailPane : public QWidget
{
public:
    using QWidget::QWidget;
    virtual void setInputs(const MeetingDetailInputs &inputs) = 0;
    // A short page: the pane gives its content what room it can.
    virtual void setCompact(bool) {}
};

using MeetingDetailFactory =
    std::function<MeetingDetailPane *(MeetingDetailActions actions, QWidget *parent)>;
