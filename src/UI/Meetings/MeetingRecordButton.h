#pragma once

#include <QWidget>

#include <functional>

class GlassButton;

// "Nagraj spotkanie" or "Zakończ spotkanie"; without an action it shows its
// form but cannot be clicked. The caller sets the form from the recorder.
class MeetingRecordButton : public QWidget
{
    Q_OBJECT

public:
    MeetingRecordButton(bool isRecording, std::function<void()> action, QWidget *parent = nullptr);

    void setState(bool isRecording, std::function<void()> action);

    bool isRecording() const { return m_isRecording; }
    GlassButton *button() const { return m_button; }

private:
    void rebuild();

    bool m_isRecording;
    std::function<void()> m_action;
    GlassButton *m_button = nullptr;
};
