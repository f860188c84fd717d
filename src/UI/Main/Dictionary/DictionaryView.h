#pragma once

#include "UI/Main/InlineStatus.h"
#include "UI/Main/PageContext.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DictionaryFileChooser;
class DictionaryStore;
class FillersPanel;
class GlassButton;
class LearnedPanel;
class ObservedPanel;
class OptionalStatusLine;
class ReplacementsPanel;
class SelfLearning;
class StylePanel;
class ToolNoticePanel;
class ToolPage;
class VocabularyPanel;

// What the dictionary page works with besides the page context. The stores
// outlive the page and every dialog it opens.
struct DictionaryPageServices
{
    DictionaryStore &dictionary;
    SelfLearning &learning;
    std::shared_ptr<DictionaryFileChooser> chooser;
    // The fix-selection command's chord as the desktop shows it.
    QString correctionShortcut;
    // An application's name by its id; none when it is not installed.
    std::function<std::optional<QString>(const QString &)> appName;
    std::function<QDateTime()> now;
    // Shows a file in the desktop's file manager.
    std::function<void(const QString &)> reveal;
};

// "Słownik": the user's words, fillers and replacement rules, JSON import
// and export, notices about an unreadable or unsaved dictionary file, and
// what learning picked up. It keeps only the outcome of the last transfer;
// the lists are the stores'.
class DictionaryView : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *exportName = "Velmora-slownik.json";

    DictionaryView(const PageContext &context, DictionaryPageServices services,
                   QWidget *parent = nullptr);

    void importJSON();
    void exportJSON();

    const std::optional<InlineStatus> &transferMessage() const { return m_transfer; }
    ToolPage *page() const { return m_page; }
    GlassButton *importButton() const { return m_import; }
    GlassButton *exportButton() const { return m_export; }
    ToolNoticePanel *corruptNotice() const { return m_corruptNotice; }
    ToolNoticePanel *saveNotice() const { return m_saveNotice; }
    VocabularyPanel *vocabularyPanel() const { return m_vocabulary; }
    LearnedPanel *learnedPanel() const { return m_learned; }
    ObservedPanel *observedPanel() const { return m_observed; }
    StylePanel *stylePanel() const { return m_style; }
    ReplacementsPanel *replacementsPanel() const { return m_replacements; }
    FillersPanel *fillersPanel() const { return m_fillers; }

Q_SIGNALS:
    // A chosen file was imported or exported, or failed to.
    void transferFinished();

private:
    static QCoro::Task<> runImport(QPointer<DictionaryView> self,
                                   std::shared_ptr<DictionaryFileChooser> chooser,
                                   DictionaryStore &dictionary);
    static QCoro::Task<> runExport(QPointer<DictionaryView> self,
                                   std::shared_ptr<DictionaryFileChooser> chooser,
                                   DictionaryStore &dictionary);
    void setTransfer(InlineStatus status);
    void followCorrupt();
    void followSaveError();

    AppSettings &m_settings;
    DictionaryPageServices m_services;
    ToolPage *m_page;
    GlassButton *m_import;
    GlassButton *m_export;
    std::optional<InlineStatus> m_transfer;
    OptionalStatusLine *m_transferLine;
    QWidget *m_noticeSlot;
    ToolNoticePanel *m_corruptNotice = nullptr;
    ToolNoticePanel *m_saveNotice = nullptr;
    VocabularyPanel *m_vocabulary;
    LearnedPanel *m_learned;
    ObservedPanel *m_observed;
    StylePanel *m_style;
    ReplacementsPanel *m_replacements;
    FillersPanel *m_fillers;
};
