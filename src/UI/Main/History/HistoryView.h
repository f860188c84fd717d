#pragma once

#include "UI/Main/History/HistoryList.h"
#include "UI/Main/History/HistoryRow.h"
#include "UI/Main/History/HistorySelection.h"
#include "UI/Main/PageContext.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class Database;
class DictionaryStore;
class GlassButton;
class GlassLabel;
class HistoryActions;
class StatsTicker;
class ToolSearchField;
class ToolStatusLine;

// Asks before a delete: the destructive "Usuń" and "Anuluj" (also Escape).
// Exactly one of the two callbacks runs when the question closes.
class HistoryConfirming
{
public:
    virtual ~HistoryConfirming() = default;
    virtual void confirm(QWidget *over, const QString &title, const QString &message,
                         std::function<void()> onConfirm, std::function<void()> onCancel) = 0;
};

// The kit's confirmation sheet inside the window.
class HistoryConfirmSheets final : public HistoryConfirming
{
public:
    void confirm(QWidget *over, const QString &title, const QString &message,
                 std::function<void()> onConfirm, std::function<void()> onCancel) override;
};

struct HistoryPageServices
{
    Database &database;
    HistoryActions &actions;
    StatsTicker &stats;
    DictionaryStore &dictionary;
    // The dictation recordings folder.
    QString recordingsFolder;
    // Null: the desktop's alerts.
    std::shared_ptr<HistoryConfirming> confirmation;
    // The design preview's entry to open after the first load; empty otherwise.
    HistoryList::SampleRow sampleRow;
};

// The history page: the search field, the selection's count and bulk
// actions over the list of the dictations; runs what the rows ask for
// through the history actions, which outlive the page.
class HistoryView : public QWidget
{
    Q_OBJECT

public:
    HistoryView(const PageContext &context, HistoryPageServices services,
                QWidget *parent = nullptr);

    HistoryList *list() const { return m_list; }
    ToolSearchField *searchField() const { return m_search; }
    GlassLabel *countLabel() const { return m_count; }
    GlassButton *exportButton() const { return m_export; }
    GlassButton *deleteSelectedButton() const { return m_deleteSelected; }
    // The export's failure, in the header.
    ToolStatusLine *headerStatus() const { return m_status; }

    int limit() const { return m_limit; }
    const HistorySelection &selection() const { return m_selection; }
    const HistoryMarks &marks() const { return m_marks; }
    std::optional<QUuid> pendingDelete() const { return m_pendingDelete; }

    // The design preview's runs in progress, shown as the flows show theirs.
    void showMarks(HistoryMarks marks);

    // The flows the rows and the header start.
    void retranscribe(const QUuid &id);
    void reprocess(const QUuid &id, const AIMode &mode);
    void exportSelection();
    void askDeleteSelection();
    void askDelete(const QUuid &id);

Q_SIGNALS:
    // A flow's task finished and its result is on screen.
    void flowFinished();

private:
    void searchChanged(const QString &text);
    void reload();
    void refresh();
    void deleteEntries(QList<QUuid> ids);
    static QCoro::Task<> runRetranscribe(QPointer<HistoryView> self, HistoryActions &actions,
                                         AppSettings &settings, QUuid id,
                                         std::optional<QString> language, QStringList vocabulary,
                                         std::function<QString(QString)> process);
    static QCoro::Task<> runReprocess(QPointer<HistoryView> self, HistoryActions &actions, QUuid id,
                                      AIMode mode);
    static QCoro::Task<> runExport(QPointer<HistoryView> self, HistoryActions &actions,
                                   QList<QUuid> ids);
    static QCoro::Task<> runDelete(QPointer<HistoryView> self, HistoryActions &actions,
                                   QList<QUuid> ids);

    AppSettings &m_settings;
    HistoryPageServices m_services;
    QString m_searchText;
    int m_limit = 50;
    HistorySelection m_selection;
    HistoryMarks m_marks;
    HistoryRowContext m_rowContext;
    bool m_confirmBulkDelete = false;
    std::optional<QUuid> m_pendingDelete;

    ToolSearchField *m_search;
    GlassLabel *m_count;
    GlassButton *m_export;
    GlassButton *m_deleteSelected;
    ToolStatusLine *m_status;
    HistoryList *m_list;
};
