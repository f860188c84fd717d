/*
 * Sets up the file dialogs and returns the choice through coroutines, so the event loop runs on
 * while a dialog is open. Meeting exports and imports pass through chooseExportFile() or
 * chooseFiles() into waitForFiles(), which shows the dialog, waits and cleans up. chooseCSVFile()
 * awaits its dialog by itself.
 */
#include "UI/Panels/SavePanel.h"

#include "Audio/AudioDecoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMimeDatabase>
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
    // Added to a name typed without an extension: "historia" becomes "historia.csv".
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

QCoro::Task<QStringList> waitForFiles(QPointer<QFileDialog> dialog, QPointer<QWidget> owner,
                                      bool sheet)
{
    dialog->setWindowModality(Qt::NonModal);
    // The dialog may belong to a window that outlives the owner. Rejecting it emits finished,
    // which ends the wait below.
    if (owner)
        QObject::connect(owner, &QObject::destroyed, dialog, &QDialog::reject);
    // open() makes the dialog modal to its window, overriding the modality set above; show()
    // leaves it as it is.
    if (sheet)
        dialog->open();
    else
        dialog->show();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // The dialog may have been deleted during the wait, so it must not be touched before this
    // check.
    if (!dialog)
        co_return QStringList();
    const QStringList files = dialog->selectedFiles();
    // Deleted later, since this code may be running from the dialog's own finished signal. It
    // comes before the result is checked, so a cancelled dialog is deleted too.
    dialog->deleteLater();
    if (!owner || result != QDialog::Accepted)
        co_return QStringList();
    co_return files;
}

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SavePanel", text);
}

// Builds the bracketed part of a name filter: "wav" and "mp3" give "*.wav *.mp3".
QString patternsOf(const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    return patterns.join(QLatin1Char(' '));
}

QCoro::Task<QStringList> chooseFiles(QWidget *parent, QString title, QString accept,
                                     QStringList filters, bool sheet)
{
    // The dialog hangs on the top-level window, while the wait watches `parent` itself, so a view
    // that goes away inside an open window still ends its dialog.
    QPointer<QFileDialog> dialog = new QFileDialog(parent ? parent->window() : nullptr, title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setLabelText(QFileDialog::Accept, accept);
    dialog->setNameFilters(filters);
    dialog->setDirectory(QDir::homePath());
    co_return co_await waitForFiles(dialog, parent, sheet);
}

// A save dialog standing free on `parent`'s window: one filter, the proposed
// name, folders may be created.
QCoro::Task<std::optional<QString>> chooseExportFile(QString proposedName, QString filter,
                                                     QString suffix, QWidget *parent)
{
    QPointer<QFileDialog> dialog =
        new QFileDialog(parent ? parent->window() : nullptr, tr("Zapisz spotkanie"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(filter);
    dialog->setDefaultSuffix(suffix);
    dialog->setDirectory(QDir::homePath());
    dialog->selectFile(proposedName);
    const QStringList files = co_await waitForFiles(dialog, parent);
    if (files.isEmpty())
        co_return std::nullopt;
    // AnyFile mode selects a single file, so the first entry is the whole answer.
    co_return files.constFirst();
}

} // namespace

QCoro::Task<std::optional<QString>> chooseMarkdownFile(QString proposedName, QWidget *parent)
{
    // Not a coroutine itself: it passes on the task, whose by-value parameters keep the strings
    // alive across the wait.
    return chooseExportFile(std::move(proposedName), tr("Plik Markdown (*.md)"),
                            QStringLiteral("md"), parent);
}

QCoro::Task<std::optional<QString>> chooseJSONFile(QString proposedName, QWidget *parent)
{
    return chooseExportFile(std::move(proposedName), tr("Plik JSON (*.json)"),
                            QStringLiteral("json"), parent);
}

QCoro::Task<QStringList> chooseMediaFiles(QWidget *parent)
{
    return chooseFiles(
        parent, tr("Wybierz pliki audio lub wideo do transkrypcji"), tr("Transkrybuj"),
        {tr("Pliki audio i wideo (%1)").arg(patternsOf(AudioDecoder::supportedExtensions())),
         tr("Wszystkie pliki (*)")},
        false);
}

// Sorts the decoder's extensions into audio and video and adds the types the system knows. The
// order counts, as the dialog starts on the first filter.
QStringList noteRecordingFilters()
{
    const QMimeDatabase types;
    QStringList audio;
    QStringList video;
    for (const QString &extension : AudioDecoder::supportedExtensions()) {
        // "x." plus the extension is a made-up name; MatchExtension looks at the name alone, so no
        // file need exist. An extension of unknown type lands under audio.
        const QString type =
            types.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension)
                .name();
        (type.startsWith(QLatin1String("video/")) ? video : audio).append(extension);
    }
    QStringList filters{tr("Nagrania audio (%1)").arg(patternsOf(audio))};
    if (!video.isEmpty())
        filters.append(tr("Filmy (%1)").arg(patternsOf(video)));
    // Ogg and Opus voice messages, where the system knows the types.
    for (const char *name : {"audio/ogg", "audio/opus"}) {
        const QMimeType type = types.mimeTypeForName(QString::fromLatin1(name));
        // A type missing from the system's MIME database is invalid, and one without patterns
        // would make an empty filter; both are left out.
        if (type.isValid() && !type.globPatterns().isEmpty()) {
            filters.append(QStringLiteral("%1 (%2)").arg(
                type.comment(), type.globPatterns().join(QLatin1Char(' '))));
        }
    }
    filters.append(tr("Wszystkie pliki (*)"));
    return filters;
}

QCoro::Task<QStringList> chooseNoteRecordings(QWidget *parent)
{
    // The last argument opens the dialog as a sheet, blocking its window, unlike
    // chooseMediaFiles().
    return chooseFiles(parent, tr("Wybierz nagrania, z których powstaną notatki"), tr("Importuj"),
                       noteRecordingFilters(), true);
}

} // namespace SavePanel
