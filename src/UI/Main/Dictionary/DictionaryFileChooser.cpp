/*
 * Asks for a JSON file to open or save through a Qt file dialog, as coroutines that wait without
 * blocking. Both methods set up their own dialog and then hand it to run, which adds the name
 * filter, waits and reduces the answer to one path.
 */
#include "UI/Main/Dictionary/DictionaryFileChooser.h"

#include "UI/Panels/SavePanel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DictionaryFileChooser", text);
}

// One JSON file, or nothing when cancelled or the owner went away first.
QCoro::Task<std::optional<QString>> run(QPointer<QFileDialog> dialog, QPointer<QWidget> owner)
{
    dialog->setNameFilter(tr("Plik JSON (*.json)"));
    const QStringList files = co_await SavePanel::waitForFiles(dialog, owner);
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.constFirst();
}

} // namespace

QCoro::Task<std::optional<QString>> DialogDictionaryFileChooser::chooseImport(QWidget *parent)
{
    // The raw parent is read only here, before any waiting; run receives it as a QPointer.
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
    // Added when the typed name has no suffix: "words" becomes "words.json".
    dialog->setDefaultSuffix(QStringLiteral("json"));
    dialog->setDirectory(QDir::homePath());
    dialog->selectFile(proposedName);
    co_return co_await run(dialog, parent);
}
