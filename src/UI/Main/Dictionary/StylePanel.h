#pragma once

#include "UI/Glass/GlassPanel.h"

class GlassButton;
class SelfLearning;
class ToolSpinner;
class ToolStatusLine;
class ToolTextArea;

// The writing-style profile the AI modes follow: edited freely, saved,
// cleared, or distilled again now from the style corrections gathered.
// The editor follows the stored profile only while it holds no unsaved
// edits.
class StylePanel : public GlassPanel
{
    Q_OBJECT

public:
    StylePanel(SelfLearning &learning, bool aiEnabled, QWidget *parent = nullptr);

    static QString statusText(bool aiEnabled, qint64 samplesSinceDistill);

    void setAIEnabled(bool enabled);
    QString draft() const;
    void setDraft(const QString &text);
    void save();
    void clear();
    void distillNow();

    ToolTextArea *editor() const { return m_editor; }
    ToolStatusLine *statusLine() const { return m_status; }
    ToolSpinner *spinner() const { return m_spinner; }
    GlassButton *distillButton() const { return m_distill; }
    GlassButton *clearButton() const { return m_clear; }
    GlassButton *saveButton() const { return m_save; }

private:
    void storedChanged();
    void follow();

    SelfLearning &m_learning;
    bool m_aiEnabled;
    // The stored profile the draft was last compared with.
    QString m_profile;
    ToolSpinner *m_spinner;
    ToolTextArea *m_editor;
    ToolStatusLine *m_status;
    GlassButton *m_distill;
    GlassButton *m_clear;
    GlassButton *m_save;
};
