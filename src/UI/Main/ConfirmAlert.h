#pragma once

#include <QDialog>

#include <functional>

class GlassButton;
class GlassLabel;

// The kit's question before a step the user confirms: a sheet inside the
// window with its title, message, "Anuluj" (the default, and Escape) and
// the confirming button, destructive unless the step loses nothing.
class ConfirmSheet : public QDialog
{
    Q_OBJECT

public:
    enum class Step { destructive, plain };

    ConfirmSheet(const QString &title, const QString &message, const QString &destructiveTitle,
                 QWidget *parent, Step step = Step::destructive);

    QString message() const;
    GlassButton *destructiveButton() const { return m_destructive; }
    GlassButton *cancelButton() const { return m_cancel; }

private:
    GlassLabel *m_message;
    GlassButton *m_destructive;
    GlassButton *m_cancel;
};

// Asks before a destructive step over `parent`'s window. Returns at once;
// `onConfirm` runs only when the destructive button is chosen. The sheet
// deletes itself when closed.
ConfirmSheet *confirmDestructive(QWidget *parent, const QString &title, const QString &message,
                                 const QString &destructiveTitle, std::function<void()> onConfirm);
// The same question for a step that loses nothing: its button is the plain one.
ConfirmSheet *confirmStep(QWidget *parent, const QString &title, const QString &message,
                          const QString &confirmTitle, std::function<void()> onConfirm);
