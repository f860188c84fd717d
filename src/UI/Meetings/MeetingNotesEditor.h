#pragma once

#include "UI/Glass/GlassSurface.h"

#include <functional>

class GlassLabel;
class MeetingNotesDraft;
class QPlainTextEdit;

// The user's free notes of a meeting: shows the draft's text and hands every
// change to it with the meeting time of that moment; the draft keeps a time
// per line and saves. A hint stands in while the notes are empty.
class MeetingNotesEditor : public GlassSurfaceWidget
{
    Q_OBJECT
public:
    MeetingNotesEditor(MeetingNotesDraft &draft, std::function<double()> elapsed,
                       QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    GlassLabel *hint() const { return m_hint; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showDraft();
    // The hint wraps within the editor's width, as typed text would.
    void placeHint();

    MeetingNotesDraft &m_draft;
    std::function<double()> m_elapsed;
    QPlainTextEdit *m_editor;
    GlassLabel *m_hint;
    bool m_showing = false;
};
