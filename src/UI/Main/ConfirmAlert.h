#pragma once

#include <QDialog>

#include <functional>

class GlassButton;
class GlassLabel;

// The kit's question before a destructive step: a sheet inside the window
// with its title, message, "Anuluj" (the default, and Escape) and the
// destructive button.
class ConfirmSheet : public QDialog
{
    Q_OBJECT

public:
    ConfirmSheet(const QString &title, const QString &message, const QString &destructiveTitle,
                 QWidget *parent);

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
