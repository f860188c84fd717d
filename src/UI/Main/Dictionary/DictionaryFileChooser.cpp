#include "UI/Main/Dictionary/DictionaryFileChooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DictionaryFileChooser", text);
}

// Shows `dialog` without a modal loop and waits for it; nothing when the
// owner or the dialog went away first.
QCoro::Task<std::optional<QString>> run(QPointer<QFileDialog> dialog, QPointer<QWidget> owner)
{
    dialog->setWindowModality(Qt::NonModal);
    dialog->setNameFilter(tr("Plik JSON (*.json)"));
    if (owner)
        QObject::connect(owner, &QObject::destroyed, dialog, &QDialog::reject);
    dialog->show();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (!owner || result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.constFirst();
}

} // namespace

QCoro::Task<std::optional<QString>> DialogDictionaryFileChooser::chooseImport(QWidget *parent)
{
    QPointer<QFileDialog> dialog =
        new QFileDialog(parent ? parent->window() : nullptr, tr("Wybierz plik słownika (JSON)"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDirectory(QDir::homePath());
    co_return co_await run(dialog, parent);
}

QCoro::Task<std::optional<QString>> DialogDictionaryFileChooser::chooseExport(QString proposedName,
                                                                              QWidget *parent)
{
    QPointer<QFileDialog> dialog =
        new QFileDialog(parent ? parent->window() : nullptr, tr("Eksportuj JSON"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("json"));
    dialog->setDirectory(QDir::homePath());
    dialog->selectFile(proposedName);
    co_return co_await run(dialog, parent);
}
