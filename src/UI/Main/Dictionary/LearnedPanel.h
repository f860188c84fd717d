#pragma once

#include "Learning/LearningData.h"
#include "UI/Glass/GlassPanel.h"

#include "UI/Main/ConfirmAlert.h"
#include <QPointer>

class CountBadge;
class GlassButton;
class OptionalStatusLine;
class QVBoxLayout;
class SelfLearning;
class ToolIconButton;

// What learning picked up from the user's corrections, newest first, each
// with how it came in and whether it became a rule; a term can be undone
// (and so blocked) and everything learned wiped after a question.
class LearnedPanel : public GlassPanel
{
    Q_OBJECT

public:
    // `shortcut`: the fix-selection command's chord as the desktop shows it.
    LearnedPanel(SelfLearning &learning, bool isEnabled, const QString &shortcut,
                 QWidget *parent = nullptr);

    // Newest first; equal dates keep their stored order.
    static QList<LearnedTerm> entries(const LearningData &data);

    void setLearningEnabled(bool enabled);
    void askToReset();

    CountBadge *badge() const { return m_badge; }
    OptionalStatusLine *disabledLine() const { return m_disabled; }
    QList<ToolIconButton *> undoButtons() const { return m_undo; }
    GlassButton *resetButton() const { return m_reset; }
    QWidget *emptyState() const { return m_empty; }
    ConfirmSheet *resetQuestion() const { return m_question; }

private:
    QWidget *row(const LearnedTerm &term);
    void follow();

    SelfLearning &m_learning;
    QString m_shortcut;
    CountBadge *m_badge;
    OptionalStatusLine *m_disabled;
    QVBoxLayout *m_content;
    QWidget *m_empty = nullptr;
    GlassButton *m_reset = nullptr;
    QList<ToolIconButton *> m_undo;
    QList<LearnedTerm> m_shown;
    bool m_built = false;
    QPointer<ConfirmSheet> m_question;
};
