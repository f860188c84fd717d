/*
 * Draws the local speech model's state from its store and sends the user's actions back to it. The
 * section keeps no copy of the status: buttons call the store, its signals run rebuildRow, and
 * that builds a new row with the subtitle and controls for the current kind. Two cases avoid a
 * rebuild, since they only change values in a standing row: download progress and the seconds
 * counted while optimizing. Long work runs in detached tasks that hold the store and not the
 * section. A second, simpler row deletes the older model in one synchronous call.
 */
#include "UI/Main/Models/LocalModelSection.h"

#include "Support/DetachedTask.h"
#include "Support/ErrorText.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/ConfirmAlert.h"
#include "UI/Main/MainBanners.h"
#include "UI/Main/Models/SpeechDetectorStatusLine.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/PageLayout.h"
#include "UI/Main/Tools/ToolProgressTrack.h"
#include "UI/Main/Tools/ToolSpinner.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

using Kind = LocalModelStore::Status::Kind;

// Left inset shared by the progress bar and the status lines of both widgets here, so that they
// line up under each other.
constexpr int textInset = 44;

// A free function has no tr of its own, so the translation context is named by hand;
// LegacyParakeetRow's errors use this context too.
QString deleteFailedText(const std::exception_ptr &error)
{
    return QCoreApplication::translate("LocalModelSection", "Nie udało się usunąć modelu: %1")
        .arg(errorUserText(error));
}

// The parent may be null when the caller hands the button on to a row, as LegacyParakeetRow does.
GlassButton *deleteButton(QWidget *parent)
{
    auto *button = new GlassButton(
        QCoreApplication::translate("LocalModelSection", "Usuń"), QStringLiteral("trash"),
        GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral), parent);
    button->setSymbolColor(GlassColor::destructive);
    return button;
}

// The local model's delete; the section may be gone when it ends.
QCoro::Task<> deleteModel(LocalModelStore &store, QPointer<OptionalStatusLine> line)
{
    // Set only in the catch and applied once after it: a delete that succeeds passes an empty
    // status, which also clears the error of an earlier try.
    std::optional<InlineStatus> status;
    try {
        QCoro::Task<void> deleting = store.deleteModel();
        co_await std::move(deleting);
    } catch (...) {
        status =
            InlineStatus{deleteFailedText(std::current_exception()), InlineStatus::Tone::error};
    }
    // Checked after the await, not before, because the line can be destroyed while the delete is
    // running.
    if (line)
        line->setStatus(status);
}

} // namespace

LocalModelSection::LocalModelSection(LocalModelStore &store, SpeechDetectorStatus &detector,
                                     bool showsCloudNote, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_showsCloudNote(showsCloudNote)
    , m_column(new QVBoxLayout(this))
    , m_progress(new ToolProgressTrack(0.0, 6))
    , m_failure(new OptionalStatusLine(textInset))
    , m_deleteError(new OptionalStatusLine(textInset))
    , m_detector(new SpeechDetectorStatusLine(detector))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    m_column->addWidget(PageLayout::inset(m_progress, textInset, 4, 6));
    m_column->addWidget(m_failure);
    m_column->addWidget(m_deleteError);
    // Its own margin, so that a missing detector leaves no gap.
    m_detector->setContentsMargins(textInset, 0, 0, 0);
    m_column->addWidget(m_detector);
    // One tick a second matches the elapsed text, whose smallest unit is the second.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &LocalModelSection::tickTimer);
    connect(&m_store, &LocalModelStore::statusChanged, this, &LocalModelSection::rebuildRow);
    connect(&m_store, &LocalModelStore::optimizingSinceChanged, this,
            &LocalModelSection::rebuildRow);
    // Called last: it needs the column, the bar, the failure line and the timer set up above, and
    // it creates the first m_row.
    rebuildRow();
}

// Takes the status, the start time and the current time as arguments and reads no member, so its
// result depends on its input alone.
std::optional<QString> LocalModelSection::subtitle(const LocalModelStore::Status &status,
                                                   bool showsCloudNote,
                                                   const std::optional<QDateTime> &optimizingSince,
                                                   const QDateTime &now)
{
    switch (status.kind) {
    case Kind::downloading:
        return tr("Pobieram model... %1%").arg(ModelBanner::percentOf(status.fraction));
    case Kind::failed:
        return std::nullopt;
    case Kind::missing:
        // A missing model with a fraction above zero is a download that was stopped part way, so
        // the text offers to finish it and the cloud note is left out.
        if (status.fraction > 0)
            return tr("Pobieranie wstrzymane na %1%. Pobierz, aby dokończyć.")
                .arg(ModelBanner::percentOf(status.fraction));
        return showsCloudNote
                   ? tr("Potrzebny, gdy chmura nie odpowie, i do podglądu na żywo podczas "
                        "nagrywania.")
                   : tr("Model nie jest pobrany (ok. 1,6 GB, działa bez internetu).");
    case Kind::optimizing: {
        const QString sentence =
            tr("Optymalizuję model dla tego komputera (jednorazowo, do kilku minut)");
        // With no start time known the sentence stands alone, without a timer.
        if (!optimizingSince)
            return sentence;
        // The difference is negative if the system clock is set back after the start; it is then
        // shown as 0:00.
        return sentence + QStringLiteral(" · ") +
               elapsedText(std::max<qint64>(0, optimizingSince->secsTo(now)));
    }
    case Kind::ready:
        return QStringLiteral("Whisper large-v3 turbo");
    }
    return std::nullopt;
}

// For 3725 seconds: 3725 / 3600 gives 1 hour, 62 % 60 gives 2 minutes and 3725 % 60 gives 5
// seconds, so "1:02:05". For 65 seconds the hours are zero and the minutes stay unpadded: "1:05".
QString LocalModelSection::elapsedText(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QString secs = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(secs);
    return QStringLiteral("%1:%2").arg(minutes).arg(secs);
}

void LocalModelSection::setShowsCloudNote(bool shows)
{
    if (shows == m_showsCloudNote)
        return;
    m_showsCloudNote = shows;
    rebuildRow();
}

// The store is asked to refresh at each show; what it finds comes back through the status signal,
// not as a result here.
void LocalModelSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_store.refresh();
}

// Builds new controls for the current kind on each call; the caller passes them to a GlassRow.
// Only the downloading case also fills m_downloadBadge, which is what lets later progress reports
// skip the rebuild.
QWidget *LocalModelSection::makeTrailing()
{
    const LocalModelStore::Status &status = m_store.status();
    const auto small = [](GlassButtonStyle::Kind kind) {
        return GlassButtonStyle::smallCapsule(kind);
    };
    switch (status.kind) {
    case Kind::downloading: {
        auto *group = new QWidget;
        auto *row = new QHBoxLayout(group);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        m_downloadBadge =
            new GlassBadge(QStringLiteral("%1%").arg(ModelBanner::percentOf(status.fraction)),
                           QStringLiteral("arrow.down"), GlassBadge::Tone::accent);
        row->addWidget(m_downloadBadge, 0, Qt::AlignVCenter);
        auto *cancel = new GlassButton(tr("Anuluj"), QStringLiteral("xmark"),
                                       small(GlassButtonStyle::Kind::neutral), group);
        // The lambda holds the store alone, while this as the context ends the connection together
        // with the section.
        connect(cancel, &QAbstractButton::clicked, this,
                [&store = m_store] { store.cancelDownload(); });
        row->addWidget(cancel, 0, Qt::AlignVCenter);
        return group;
    }
    case Kind::failed: {
        auto *retry =
            new GlassButton(tr("Spróbuj ponownie"), small(GlassButtonStyle::Kind::neutral));
        connect(retry, &QAbstractButton::clicked, this, &LocalModelSection::startDownload);
        return retry;
    }
    case Kind::missing: {
        auto *download = new GlassButton(tr("Pobierz"), QStringLiteral("arrow.down.circle"),
                                         small(GlassButtonStyle::Kind::accent));
        connect(download, &QAbstractButton::clicked, this, &LocalModelSection::startDownload);
        return download;
    }
    case Kind::optimizing:
        return new ToolSpinner(16);
    case Kind::ready: {
        auto *group = new QWidget;
        auto *row = new QHBoxLayout(group);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(
            new GlassBadge(tr("Gotowy"), QStringLiteral("checkmark"), GlassBadge::Tone::success), 0,
            Qt::AlignVCenter);
        GlassButton *remove = deleteButton(group);
        connect(remove, &QAbstractButton::clicked, this, &LocalModelSection::confirmDelete);
        row->addWidget(remove, 0, Qt::AlignVCenter);
        return group;
    }
    }
    return nullptr;
}

// Returns false when there is nothing to redraw in place: another kind, no row yet, or a row built
// for another kind, which has no badge. rebuildRow then builds a full row.
bool LocalModelSection::updateDownloadRow(const LocalModelStore::Status &status)
{
    GlassLabel *label = m_row ? m_row->subtitleLabel() : nullptr;
    if (status.kind != Kind::downloading || !m_downloadBadge || !label)
        return false;
    // The downloading subtitle always has text, so it can be dereferenced, and it reads neither
    // time, so empty ones will do.
    label->setText(*subtitle(status, m_showsCloudNote, std::nullopt, QDateTime()));
    m_downloadBadge->setTitle(QStringLiteral("%1%").arg(ModelBanner::percentOf(status.fraction)));
    m_progress->setValue(status.fraction);
    return true;
}

void LocalModelSection::rebuildRow()
{
    const LocalModelStore::Status &status = m_store.status();
    // The rebuild that made the badge has already shown the bar, cleared the failure line and
    // stopped the timer, so a progress report can leave here.
    if (updateDownloadRow(status))
        return;
    // Cleared before makeTrailing runs, which sets it again for a download. For other kinds it
    // stays null, so the next download starts with a full rebuild.
    m_downloadBadge = nullptr;
    auto *row = new GlassRow(tr("Model lokalny"),
                             subtitle(status, m_showsCloudNote, m_store.optimizingSince(),
                                      QDateTime::currentDateTimeUtc()),
                             QStringLiteral("cpu"), false, makeTrailing(), this);
    PageLayout::replace(m_column, m_row, row);
    // A paused download keeps its bar where it stopped.
    const bool showsProgress =
        status.kind == Kind::downloading || (status.kind == Kind::missing && status.fraction > 0);
    // The bar's parent is hidden rather than the bar, so that the inset around it takes no room
    // either.
    m_progress->parentWidget()->setVisible(showsProgress);
    if (showsProgress)
        m_progress->setValue(status.fraction);
    m_failure->setStatus(
        status.kind == Kind::failed
            ? std::optional(InlineStatus{status.message, InlineStatus::Tone::error})
            : std::nullopt);
    // Ticking is needed only while the subtitle counts time. Each rebuild decides this anew, so
    // leaving the optimizing kind stops the timer.
    if (status.kind == Kind::optimizing && m_store.optimizingSince())
        m_timer.start();
    else
        m_timer.stop();
}

// Changes the label's text only, so the spinner beside it is not recreated every second. The
// dereference relies on rebuildRow running the timer for the optimizing kind alone, whose subtitle
// always has text.
void LocalModelSection::tickTimer()
{
    if (GlassLabel *label = m_row->subtitleLabel())
        label->setText(*subtitle(m_store.status(), m_showsCloudNote, m_store.optimizingSince(),
                                 QDateTime::currentDateTimeUtc()));
}

// The task refers to the store and not to this section, so the download goes on when the page is
// closed; the store has to outlive it.
void LocalModelSection::startDownload()
{
    detachTask([&store = m_store] { return store.download(); });
}

void LocalModelSection::confirmDelete()
{
    confirmDestructive(
        this, tr("Usunąć model lokalny?"),
        tr("Dyktowanie bez internetu i transkrypt spotkań na żywo przestaną działać, dopóki nie "
           "pobierzesz modelu ponownie (ok. 1,6 GB)."),
        tr("Usuń"), [this] {
            // The error line is passed as a QPointer, which turns null if the section is destroyed
            // before the delete ends.
            detachTask([&store = m_store, line = QPointer<OptionalStatusLine>(m_deleteError)] {
                return deleteModel(store, line);
            });
        });
}

LegacyParakeetRow::LegacyParakeetRow(LocalModelStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_deleteError(new OptionalStatusLine(textInset))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    GlassButton *remove = deleteButton(nullptr);
    connect(remove, &QAbstractButton::clicked, this, &LegacyParakeetRow::confirmDelete);
    column->addWidget(new GlassRow(tr("Poprzedni model lokalny"),
                                   tr("Velmora go już nie używa. Zajmuje ok. 460 MB."),
                                   QStringLiteral("archivebox"), false, remove, this));
    column->addWidget(m_deleteError);
}

void LegacyParakeetRow::confirmDelete()
{
    confirmDestructive(this, tr("Usunąć poprzedni model?"),
                       tr("Folder modelu jest współdzielony z poprzednią aplikacją do dyktowania. "
                          "Po usunięciu ona również straci model i będzie musiała pobrać go "
                          "ponownie."),
                       tr("Usuń"), [this] {
                           // This delete is a plain call that ends before the handler returns, so
                           // its line can be set directly, without a task or a QPointer. Success
                           // clears the error of an earlier try.
                           try {
                               m_store.deleteLegacyParakeet();
                               m_deleteError->setStatus(std::nullopt);
                           } catch (...) {
                               m_deleteError->setStatus(
                                   InlineStatus{deleteFailedText(std::current_exception()),
                                                InlineStatus::Tone::error});
                           }
                       });
}
