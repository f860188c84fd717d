#pragma once

#include "Transcription/FileTranscriptionQueue.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Main/Tools/ToolPage.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class GlassButton;
class GlassIconBadge;
class GlassLabel;
class GlassPanel;
class QShortcut;
class QVBoxLayout;
class SpringValue;
class ToolIconButton;
class ToolStatusLine;

// What the file page works with; the queue outlives the page.
struct TranscribeFileServices
{
    FileTranscriptionQueue &queue;
    // Puts a finished transcript on the clipboard.
    std::function<void(const QString &)> copy;
    // The open dialog: the chosen files, none when cancelled.
    std::function<QCoro::Task<QStringList>(QWidget *)> chooseFiles;
    // The store could not be opened: finished transcripts are not kept.
    bool storeTemporary = false;
};

// The dashed drop target of the file page: takes dropped URLs and lights
// up while a drag it can take hovers over it.
class TranscribeDropZone : public QWidget
{
    Q_OBJECT

public:
    // `hint`: where finished transcripts go, shown while the queue is empty.
    explicit TranscribeDropZone(const QString &hint, QWidget *parent = nullptr);

    bool isTargeted() const { return m_targeted; }
    // Also used by the design preview to show the lit zone.
    void setTargeted(bool targeted);
    // Empty, the queue leaves the zone `room` to fill: 400 px at least,
    // but a page too short for that (banners above it) gives it what it
    // has, down to what the zone holds, before the page scrolls.
    void setQueueEmpty(bool empty, std::optional<int> room = std::nullopt);
    GlassButton *chooseButton() const { return m_choose; }
    GlassLabel *historyHint() const { return m_hint; }
    // The dropped URLs as the queue takes them: local files as paths, any
    // other URL as its text (which the queue refuses unopened).
    static QStringList paths(const QList<QUrl> &urls);

Q_SIGNALS:
    void dropped(const QStringList &paths);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void rebuildIcon();

    bool m_targeted = false;
    SpringValue *m_lit;
    QVBoxLayout *m_iconSlot;
    GlassIconBadge *m_icon = nullptr;
    GlassLabel *m_hint;
    GlassButton *m_choose;
};

// One queued file: its symbol, name, status chip, the transcript, message
// or progress, and the buttons its status allows.
class TranscribeQueueRow : public QWidget
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<void(const QString &)> onCopy;
        std::function<void()> onRetry;
        std::function<void()> onRemove;
        std::function<void()> onCancel;
    };

    TranscribeQueueRow(const FileTranscriptionQueue::Item &item, Callbacks callbacks,
                       QWidget *parent = nullptr);

    // "film" for a video by its extension, else "waveform".
    static QString fileSymbol(const QString &path);
    struct Chip
    {
        QString title;
        std::optional<QString> symbol;
        GlassBadge::Tone tone;
        bool operator==(const Chip &) const = default;
    };
    static Chip chip(FileTranscriptionQueue::Status::Kind kind);

    const FileTranscriptionQueue::Item &item() const { return m_item; }
    GlassBadge *chipBadge() const { return m_chip; }
    // The buttons left to right.
    QList<ToolIconButton *> buttons() const { return m_buttons; }
    // The transcript or message line, null otherwise.
    GlassLabel *detail() const { return m_detail; }
    // The indeterminate bar of the active states, null otherwise.
    QWidget *progress() const { return m_progress; }
    QString symbol() const { return m_symbol; }

private:
    FileTranscriptionQueue::Item m_item;
    QString m_symbol;
    GlassBadge *m_chip = nullptr;
    GlassLabel *m_detail = nullptr;
    QWidget *m_progress = nullptr;
    QList<ToolIconButton *> m_buttons;
};

// The page of the "plik" section: a drop zone and chooser that hand files
// to the queue, the files it refused, and the queue with its rows. The
// queue does the work; the page shows it and sends it commands.
class TranscribeFileView : public ToolPage
{
    Q_OBJECT

public:
    explicit TranscribeFileView(TranscribeFileServices services, QWidget *parent = nullptr);

    // Where finished transcripts go, and whether they stay there.
    static QString historyHint(bool storeTemporary);

    TranscribeDropZone *dropZone() const { return m_dropZone; }
    // Null while the queue refused nothing.
    ToolStatusLine *rejectedLine() const { return m_rejected; }
    GlassPanel *queuePanel() const { return m_queuePanel; }
    QList<TranscribeQueueRow *> rows() const { return m_rows; }
    // The separators between rows.
    int separatorCount() const { return m_separators; }
    GlassBadge *countBadge() const { return m_count; }
    GlassButton *clearButton() const { return m_clear; }
    QShortcut *chooseShortcut() const { return m_shortcut; }

    // What "Wybierz pliki" and Ctrl+O do.
    void chooseFiles();
    // The design preview: shows these items and refused names in place of
    // the queue's, until the queue changes.
    void showSample(const QList<FileTranscriptionQueue::Item> &items, const QStringList &rejected);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> choose();
    // While nothing is queued, the drop zone fills the page's height.
    void fitDropZone();
    void refreshRejected();
    void refreshQueue();
    void showRejected(const QStringList &names);
    void showItems(const QList<FileTranscriptionQueue::Item> &items, bool hasFinishedItems);

    TranscribeFileServices m_services;
    TranscribeDropZone *m_dropZone;
    GlassPanel *m_dropPanel;
    ToolStatusLine *m_rejected = nullptr;
    GlassPanel *m_queuePanel;
    QVBoxLayout *m_rowList;
    QList<TranscribeQueueRow *> m_rows;
    int m_separators = 0;
    QWidget *m_countSlot;
    GlassBadge *m_count = nullptr;
    GlassButton *m_clear;
    QShortcut *m_shortcut;
};
