#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QFileDialog;
class QWidget;

// The file dialogs of exports and imports, opened without a modal loop.
namespace SavePanel {

// Shows `dialog` without a modal loop (modal to its window only when
// `sheet`) and waits for it: the chosen files, none when the user cancels or
// `owner` or the dialog goes away first. The dialog deletes itself.
QCoro::Task<QStringList> waitForFiles(QPointer<QFileDialog> dialog, QPointer<QWidget> owner,
                                      bool sheet = false);

// The chosen file, or nothing when the user cancels. Creating folders is
// allowed and the extension is shown.
QCoro::Task<std::optional<QString>> chooseCSVFile(QString proposedName, QWidget *parent = nullptr);

// Where to save a meeting's export: one filter (Markdown or JSON), the
// proposed name, folders may be created. The dialog stands free on
// `parent`'s window and blocks nothing; nothing when the user cancels or
// `parent` goes away first.
QCoro::Task<std::optional<QString>> chooseMarkdownFile(QString proposedName, QWidget *parent);
QCoro::Task<std::optional<QString>> chooseJSONFile(QString proposedName, QWidget *parent);

// Audio and video files to transcribe, several at once; any file may be
// picked. Nothing when the user cancels or `parent` goes away first. The
// dialog stands free on `parent`'s window and blocks nothing.
QCoro::Task<QStringList> chooseMediaFiles(QWidget *parent);

// Recordings that become notes: audio, video, Ogg and Opus audio, or any
// file; otherwise as chooseMediaFiles.
QCoro::Task<QStringList> chooseNoteRecordings(QWidget *parent);
// The name filters of chooseNoteRecordings, in their order.
QStringList noteRecordingFilters();

} // namespace SavePanel
