#include "UI/Main/ConfirmAlert.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

QMessageBox *confirmDestructive(QWidget *parent, const QString &title, const QString &message,
                                const QString &destructiveTitle, std::function<void()> onConfirm)
{
    auto *alert =
        new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::NoButton, parent);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    QPushButton *destructive = alert->addButton(destructiveTitle, QMessageBox::DestructiveRole);
    QPushButton *cancel = alert->addButton(QCoreApplication::translate("ConfirmAlert", "Anuluj"),
                                           QMessageBox::RejectRole);
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    QObject::connect(destructive, &QPushButton::clicked, alert,
                     [onConfirm = std::move(onConfirm)] { onConfirm(); });
    alert->open();
    return alert;
}
