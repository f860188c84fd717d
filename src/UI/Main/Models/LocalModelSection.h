#pragma once

#include "Transcription/LocalModelStore.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class GlassBadge;
class GlassRow;
class OptionalStatusLine;
class QVBoxLayout;
class SpeechDetectorStatus;
class SpeechDetectorStatusLine;
class ToolProgressTrack;

// The on-device speech model's row of the models page: its state as the
// store keeps it and the one action that fits (download or resume it, cancel
// it, try again, delete after asking), with the progress bar, the failure
// and delete lines and the voice detector's line under it. A download outlives the section; a
// new section shows the store's current fraction.
class LocalModelSection : public QWidget
{
    Q_OBJECT

public:
    LocalModelSection(LocalModelStore &store, SpeechDetectorStatus &detector, bool showsCloudNote,
                      QWidget *parent = nullptr);

    // The row's subtitle for a status; none for a failure (its line says it).
    static std::optional<QString> subtitle(const LocalModelStore::Status &status,
                                           bool showsCloudNote,
                                           const std::optional<QDateTime> &optimizingSince,
                                           const QDateTime &now);
    // The elapsed time of the optimizing timer, "m:ss" (or "h:mm:ss").
    static QString elapsedText(qint64 seconds);

    bool showsCloudNote() const { return m_showsCloudNote; }
    void setShowsCloudNote(bool shows);
    GlassRow *row() const { return m_row; }
    ToolProgressTrack *progress() const { return m_progress; }
    OptionalStatusLine *failureLine() const { return m_failure; }
    OptionalStatusLine *deleteErrorLine() const { return m_deleteError; }
    SpeechDetectorStatusLine *detectorLine() const { return m_detector; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildRow();
    // A running download's new fraction, drawn in the row it already has.
    bool updateDownloadRow(const LocalModelStore::Status &status);
    QWidget *makeTrailing();
    void startDownload();
    void confirmDelete();
    void tickTimer();

    LocalModelStore &m_store;
    bool m_showsCloudNote;
    QVBoxLayout *m_column;
    GlassRow *m_row = nullptr;
    // The downloading row's badge: while it lives, reports only redraw it,
    // so that its cancel button stays under the pointer.
    QPointer<GlassBadge> m_downloadBadge;
    ToolProgressTrack *m_progress;
    OptionalStatusLine *m_failure;
    OptionalStatusLine *m_deleteError;
    SpeechDetectorStatusLine *m_detector;
    QTimer m_timer;
};

// The former engine's model folder, offered for deletion while it exists.
// Its delete removes that folder alone.
class LegacyParakeetRow : public QWidget
{
    Q_OBJECT

public:
    explicit LegacyParakeetRow(LocalModelStore &store, QWidget *parent = nullptr);

    OptionalStatusLine *deleteErrorLine() const { return m_deleteError; }

private:
    void confirmDelete();

    LocalModelStore &m_store;
    OptionalStatusLine *m_deleteError;
};
