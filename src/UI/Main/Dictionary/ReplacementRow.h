#pragma once

#include "Text/ReplacementRule.h"
#include "UI/Glass/GlassMotionHelpers.h"

#include <optional>

class DictionaryStore;
class GlassLabel;
class GlassTextField;
class OptionalStatusLine;
class ToolIconButton;

// One replacement rule, read or edited in place. A click on the reader, or
// Return or Space while it has the keyboard focus, opens the editor;
// Return, the checkmark or the focus leaving both fields writes the change
// through the store, which checks it like a new rule. A refusal keeps the
// editor open with the message; there is no cancel. What the row shows
// when its changes are kept or undone (the face, the message) springs to
// its height; the list springs it in and out.
class ReplacementRow : public GlassSpringBox
{
    Q_OBJECT

public:
    enum class Field { triggers, replacement };

    ReplacementRow(const ReplacementRule &rule, DictionaryStore &dictionary,
                   QWidget *parent = nullptr);

    // The stored rule changed (a commit normalised it, an import, learning).
    void setRule(const ReplacementRule &rule);
    const ReplacementRule &rule() const { return m_rule; }

    bool isEditing() const { return m_editing; }
    bool isDirty() const;
    const std::optional<QString> &error() const { return m_error; }

    void beginEditing();
    void commit();
    void finish();

    // Focusable; its accessible action "Edytuj regułę" opens the editor.
    QWidget *reader() const { return m_reader; }
    QWidget *editor() const { return m_editor; }
    GlassLabel *heardLabel() const { return m_heardLabel; }
    GlassLabel *targetLabel() const { return m_targetLabel; }
    ToolIconButton *editButton() const { return m_edit; }
    GlassTextField *triggersField() const { return m_triggersField; }
    GlassTextField *replacementField() const { return m_replacementField; }
    OptionalStatusLine *errorLine() const { return m_errorLine; }

    static QString joined(const QStringList &triggers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildReader();
    QWidget *buildEditor();
    void focusChanged(QWidget *old, QWidget *now);
    void remove();
    void setEditing(bool editing);
    void setError(std::optional<QString> error);
    void showRule();
    // The pencil shows while the pointer or the keyboard focus is on the reader.
    void showPencil();
    // A change of the fields being dirty springs the row's next change.
    void noteDirty();

    ReplacementRule m_rule;
    DictionaryStore &m_dictionary;
    bool m_editing = false;
    bool m_wasDirty = false;
    std::optional<QString> m_error;
    QWidget *m_reader = nullptr;
    QWidget *m_editor = nullptr;
    GlassLabel *m_heardLabel = nullptr;
    GlassLabel *m_targetLabel = nullptr;
    ToolIconButton *m_edit = nullptr;
    GlassSpring *m_pencil = nullptr;
    GlassTextField *m_triggersField = nullptr;
    GlassTextField *m_replacementField = nullptr;
    OptionalStatusLine *m_errorLine;
};
