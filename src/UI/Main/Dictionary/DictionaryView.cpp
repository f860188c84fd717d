/*
 * Assembles the dictionary page from its panels and connects them to the stores and settings. Two
 * notices mirror the store's state: followCorrupt and followSaveError run once at construction and
 * then on each change signal, adding or removing their notice in a shared slot. Import and export
 * run as detached coroutines that wait for a file choice, call the store and report through
 * setTransfer. The page can be closed during that wait, so the coroutines hold it only by a
 * guarded pointer.
 */
#include "UI/Main/Dictionary/DictionaryView.h"

#include "App/Settings/AppSettings.h"
#include "Support/DetachedTask.h"
#include "Support/ErrorText.h"
#include "Text/DictionaryStore.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Main/Dictionary/DictionaryFileChooser.h"
#include "UI/Main/Dictionary/LearnedPanel.h"
#include "UI/Main/Dictionary/ObservedPanel.h"
#include "UI/Main/Dictionary/ReplacementsPanel.h"
#include "UI/Main/Dictionary/StylePanel.h"
#include "UI/Main/Dictionary/VocabularyPanels.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/PageLayout.h"
#include "UI/Main/Tools/ToolNoticePanel.h"
#include "UI/Main/Tools/ToolPage.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Returned without a parent; the layout it is added to gives it one.
GlassButton *transferButton(const QString &title, const QString &symbol)
{
    return new GlassButton(title, symbol,
                           GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral));
}

} // namespace

DictionaryView::DictionaryView(const PageContext &context, DictionaryPageServices services,
                               QWidget *parent)
    : QWidget(parent)
    , m_settings(context.settings)
    , m_services(std::move(services))
    , m_import(transferButton(tr("Importuj JSON"), QStringLiteral("square.and.arrow.down")))
    , m_export(transferButton(tr("Eksportuj JSON"), QStringLiteral("square.and.arrow.up")))
    , m_transferLine(new OptionalStatusLine(4))
    , m_noticeSlot(new QWidget)
{
    auto *accessory = new QWidget;
    auto *buttons = new QHBoxLayout(accessory);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addWidget(m_import, 0, Qt::AlignVCenter);
    buttons->addWidget(m_export, 0, Qt::AlignVCenter);
    connect(m_import, &QAbstractButton::clicked, this, &DictionaryView::importJSON);
    connect(m_export, &QAbstractButton::clicked, this, &DictionaryView::exportJSON);

    m_page = new ToolPage(tr("Słowa i reguły, dzięki którym Velmora pisze Twoje nazwy poprawnie."),
                          accessory, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_page);

    // The services argument was moved from in the initialiser list, so only the member may be used
    // from here on.
    DictionaryStore &dictionary = m_services.dictionary;
    SelfLearning &learning = m_services.learning;
    const QString &shortcut = m_services.correctionShortcut;
    m_transferLine->layout()->setContentsMargins(4, 0, 4, 0);
    m_page->addSection(m_transferLine);
    auto *notices = new QVBoxLayout(m_noticeSlot);
    notices->setContentsMargins(0, 0, 0, 0);
    notices->setSpacing(14);
    m_page->addSection(m_noticeSlot);
    m_vocabulary = new VocabularyPanel(dictionary);
    m_page->addSection(m_vocabulary);
    m_learned = new LearnedPanel(learning, m_settings.learningEnabled(), shortcut);
    m_page->addSection(m_learned);
    m_observed = new ObservedPanel({learning, shortcut, m_services.appName, m_services.now},
                                   m_settings.learningEnabled());
    m_page->addSection(m_observed);
    m_style = new StylePanel(learning, m_settings.aiEnabled());
    m_page->addSection(m_style);
    m_replacements = new ReplacementsPanel(dictionary);
    m_page->addSection(m_replacements);
    m_fillers = new FillersPanel(dictionary);
    m_page->addSection(m_fillers);

    // The panels got their first values in their constructors, so these connections only have to
    // pass on later changes.
    connect(&m_settings, &AppSettings::learningEnabledChanged, this, [this] {
        m_learned->setLearningEnabled(m_settings.learningEnabled());
        m_observed->setLearningEnabled(m_settings.learningEnabled());
    });
    connect(&m_settings, &AppSettings::aiEnabledChanged, this,
            [this] { m_style->setAIEnabled(m_settings.aiEnabled()); });
    connect(&dictionary, &DictionaryStore::corruptBackupURLChanged, this,
            &DictionaryView::followCorrupt);
    connect(&dictionary, &DictionaryStore::saveErrorChanged, this,
            &DictionaryView::followSaveError);
    // The store may have had a backup or a save error before this page existed, and the signals
    // report only later changes. Both calls also set the notice slot's first visibility.
    followCorrupt();
    followSaveError();
}

void DictionaryView::followCorrupt()
{
    // The cast relies on the constructor giving the slot a QVBoxLayout.
    auto *notices = static_cast<QVBoxLayout *>(m_noticeSlot->layout());
    const std::optional<QString> &backup = m_services.dictionary.corruptBackupURL();
    if (!backup) {
        if (m_corruptNotice) {
            // This can run from a click on the notice's own close button, so deletion waits for
            // the event loop and hiding makes the notice vanish at once. The pointer is cleared
            // because the visibility test below reads it.
            m_corruptNotice->hide();
            m_corruptNotice->deleteLater();
            m_corruptNotice = nullptr;
        }
    } else {
        auto *notice = new ToolNoticePanel(
            tr("Nie udało się odczytać słownika"),
            tr("Plik słownika był uszkodzony, więc Velmora zaczęło od domyślnego. Oryginał "
               "zachowano jako %1. Po poprawieniu możesz go wczytać przyciskiem Importuj JSON.")
                .arg(QFileInfo(*backup).fileName()),
            QStringLiteral("exclamationmark.triangle"));
        // Copied, because backup refers to the store's value, which can change before the button
        // is clicked.
        const QString path = *backup;
        notice->addAction(tr("Pokaż w menedżerze plików"),
                          [this, path] { m_services.reveal(path); });
        // Closing clears the value in the store and leaves the widget alone; the notice goes when
        // the change signal brings control back to this method.
        notice->addAction(tr("Zamknij"),
                          [this] { m_services.dictionary.setCorruptBackupURL(std::nullopt); });
        // The unreadable file's notice stands above the save notice.
        PageLayout::replace(notices, m_corruptNotice, notice, 0);
    }
    // The slot is shown while either notice exists. Hidden, it takes no room in the page's layout.
    m_noticeSlot->setVisible(m_corruptNotice || m_saveNotice);
}

void DictionaryView::followSaveError()
{
    auto *notices = static_cast<QVBoxLayout *>(m_noticeSlot->layout());
    const std::optional<QString> &error = m_services.dictionary.saveError();
    if (!error) {
        if (m_saveNotice) {
            m_saveNotice->hide();
            m_saveNotice->deleteLater();
            m_saveNotice = nullptr;
        }
    } else {
        // The store's text is already translated.
        auto *notice = new ToolNoticePanel(tr("Słownik nie jest zapisany"), *error,
                                           QStringLiteral("exclamationmark.triangle"));
        // The retry does not touch the notice, which is replaced or removed only when
        // saveErrorChanged calls this method again.
        notice->addAction(tr("Spróbuj ponownie"), [this] { m_services.dictionary.commit(); });
        // The current count means the end of the column: with only the corrupt file's notice
        // present it is 1, so this one goes below it.
        PageLayout::replace(notices, m_saveNotice, notice, notices->count());
    }
    m_noticeSlot->setVisible(m_corruptNotice || m_saveNotice);
}

// The one way out for both transfers, successful or failed. The signal comes last, so a listener
// already finds the new status in transferMessage.
void DictionaryView::setTransfer(InlineStatus status)
{
    m_transfer = std::move(status);
    m_transferLine->setStatus(m_transfer);
    Q_EMIT transferFinished();
}

void DictionaryView::importJSON()
{
    // The coroutine is static and gets what it needs as arguments, so it does not depend on the
    // page's members after the wait.
    detachTask([this] { return runImport(this, m_services.chooser, m_services.dictionary); });
}

void DictionaryView::exportJSON()
{
    detachTask([this] { return runExport(this, m_services.chooser, m_services.dictionary); });
}

// The shared pointer keeps the chooser alive during the wait even if the page goes. The dictionary
// is a plain reference, so the store must outlive the task.
QCoro::Task<> DictionaryView::runImport(QPointer<DictionaryView> self,
                                        std::shared_ptr<DictionaryFileChooser> chooser,
                                        DictionaryStore &dictionary)
{
    const std::optional<QString> path = co_await chooser->chooseImport(self);
    // A cancelled dialog leaves the previous status in place and emits no signal. If the page is
    // gone, nothing is imported even when a file was chosen.
    if (!path || !self)
        co_return;
    // No wait follows the check above, so self is not tested again. Whatever the store throws
    // becomes text in the status line instead of leaving the detached task.
    try {
        const int added = dictionary.importJSON(*path);
        self->setTransfer(
            {tr("Zaimportowano %1 nowych pozycji.").arg(added), InlineStatus::Tone::success});
    } catch (...) {
        self->setTransfer({errorUserText(std::current_exception()), InlineStatus::Tone::error});
    }
}

QCoro::Task<> DictionaryView::runExport(QPointer<DictionaryView> self,
                                        std::shared_ptr<DictionaryFileChooser> chooser,
                                        DictionaryStore &dictionary)
{
    const std::optional<QString> path =
        co_await chooser->chooseExport(QString::fromLatin1(exportName), self);
    // As with import, a cancelled dialog or a closed page ends the task without writing a file or
    // a status.
    if (!path || !self)
        co_return;
    try {
        // What is in memory, also while the dictionary's own file cannot be saved.
        dictionary.exportJSON(*path);
        self->setTransfer(
            {tr("Zapisano %1.").arg(QFileInfo(*path).fileName()), InlineStatus::Tone::success});
    } catch (...) {
        // Unlike import, which shows the error's text alone, this puts it after a sentence saying
        // that the file was not saved.
        self->setTransfer(
            {tr("Nie udało się zapisać pliku: %1").arg(errorUserText(std::current_exception())),
             InlineStatus::Tone::error});
    }
}
