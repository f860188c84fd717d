#include "Platform/Panels/SavePanel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace SavePanel {

QCoro::Task<std::optional<QString>> chooseCSVFile(QString proposedName, QWidget *parent)
{
    auto dialog = std::make_unique<QFileDialog>(
        parent, QCoreApplication::translate("SavePanel", "Eksportuj historię"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QCoreApplication::translate("SavePanel", "Plik CSV (*.csv)"));
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->setDirectory(QDir::homePath());
    dialog->selectFile(proposedName);
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        co_return std::nullopt;
    }
    co_return dialog->selectedFiles().constFirst();
}

} // namespace SavePanel
