#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// Asks before a destructive step: an alert over `parent` with the
// destructive button and "Anuluj". Returns at once; `onConfirm` runs only
// when the destructive button is chosen. The alert deletes itself.
QMessageBox *confirmDestructive(QWidget *parent, const QString &title, const QString &message,
                                const QString &destructiveTitle, std::function<void()> onConfirm);
