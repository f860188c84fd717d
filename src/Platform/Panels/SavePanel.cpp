/*
 * Shows Qt file dialogs and hands back the chosen paths through coroutines. Each one sets its
 * dialog up, shows it without a nested event loop and suspends until QDialog::finished, so the
 * rest of the program keeps running meanwhile. The CSV dialog is modal to its parent window; the
 * others are non-modal and must cope with the parent going away during the wait.
 */
#include "Platform/Panels/SavePanel.h"

#include "Audio/AudioDecoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace SavePanel {

// The name is taken by value, since the coroutine may outlive the caller's string. The dialog is
// owned by the coroutine's frame and goes with it.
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
    // Returns at once. The user's answer comes through the event loop, so awaiting finished on the
    // next line cannot miss it.
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);
    // constFirst() needs a non-empty list, so an accepted dialog without files counts as
    // cancelled.
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        co_return std::nullopt;
    }
    co_return dialog->selectedFiles().constFirst();
}

namespace {

// Shared by the Markdown and JSON exports, which differ in filter and suffix. Gives nothing on
// cancel, and also when the parent widget is gone by the time the dialog ends.
QCoro::Task<std::optional<QString>> chooseExportFile(QString proposedName, QString filter,
                                                     QString suffix, QWidget *parent)
{
    // Owned by the parent's top-level window, which may delete it during the wait; the QPointer
    // then turns null instead of dangling.
    QPointer<QFileDialog> dialog =
        new QFileDialog(parent ? parent->window() : nullptr,
                        QCoreApplication::translate("SavePanel", "Zapisz spotkanie"));
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(filter);
    // Added to a name typed without a suffix: "notes" becomes "notes.md" in a Markdown export.
    dialog->setDefaultSuffix(suffix);
    dialog->setDirectory(QDir::homePath());
    dialog->selectFile(proposedName);
    // The widget may be deleted while its window and the dialog live on. Its destroyed signal
    // rejects the dialog, which ends the wait, and this pointer is then null.
    const QPointer<QWidget> owner(parent);
    if (parent)
        QObject::connect(parent, &QObject::destroyed, dialog, &QDialog::reject);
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

// Not a coroutine itself: it passes on the task of chooseExportFile(), whose frame keeps its own
// copies of the strings.
QCoro::Task<std::optional<QString>> chooseMarkdownFile(QString proposedName, QWidget *parent)
{
    return chooseExportFile(std::move(proposedName),
                            QCoreApplication::translate("SavePanel", "Plik Markdown (*.md)"),
                            QStringLiteral("md"), parent);
}

QCoro::Task<std::optional<QString>> chooseJSONFile(QString proposedName, QWidget *parent)
{
    return chooseExportFile(std::move(proposedName),
                            QCoreApplication::translate("SavePanel", "Plik JSON (*.json)"),
                            QStringLiteral("json"), parent);
}

// Lets the user pick one or more existing files. An empty list means cancelled, or that the parent
// widget went away.
QCoro::Task<QStringList> chooseMediaFiles(QWidget *parent)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("SavePanel", text); };
    QPointer<QFileDialog> dialog = new QFileDialog(
        parent ? parent->window() : nullptr, tr("Wybierz pliki audio lub wideo do transkrypcji"));
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setLabelText(QFileDialog::Accept, tr("Transkrybuj"));
    // Qt reads the patterns between the parentheses, separated by spaces: extensions wav and mp3
    // would give "(*.wav *.mp3)". A translation has to keep the %1.
    QStringList patterns;
    for (const QString &extension : AudioDecoder::supportedExtensions())
        patterns.append(QStringLiteral("*.") + extension);
    dialog->setNameFilters({tr("Pliki audio i wideo (%1)").arg(patterns.join(QLatin1Char(' '))),
                            tr("Wszystkie pliki (*)")});
    dialog->setDirectory(QDir::homePath());
    const QPointer<QWidget> owner(parent);
    if (parent)
        QObject::connect(parent, &QObject::destroyed, dialog, &QDialog::reject);
    dialog->show();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return QStringList();
    // Read while the dialog still exists, before its deletion is scheduled.
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (!owner || result != QDialog::Accepted)
        co_return QStringList();
    co_return files;
}

} // namespace SavePanel
