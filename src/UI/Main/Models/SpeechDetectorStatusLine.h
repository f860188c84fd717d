#pragma once

#include "Meetings/SpeechDetectorStatus.h"
#include "UI/Main/InlineStatus.h"

#include <QWidget>

#include <optional>

class ToolStatusLine;

// One line about the meeting voice detector's model: being fetched, ready,
// or not fetched and why. Draws nothing, and takes no space, while the
// model is simply missing. The caller places and indents it.
class SpeechDetectorStatusLine : public QWidget
{
    Q_OBJECT

public:
    explicit SpeechDetectorStatusLine(SpeechDetectorStatus &status, QWidget *parent = nullptr);

    static std::optional<InlineStatus> line(const SpeechDetectorStatus::State &state);

    ToolStatusLine *statusLine() const { return m_line; }

private:
    void sync();

    SpeechDetectorStatus &m_status;
    ToolStatusLine *m_line;
};
