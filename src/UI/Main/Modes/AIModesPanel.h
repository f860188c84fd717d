#pragma once

#include "Enhancement/ModeTester.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/Main/ConfirmAlert.h"
#include "UI/Main/Modes/AIModeEditorRequest.h"
#include "UI/Main/Modes/AIModeEditorSheet.h"
#include "UI/Main/Modes/AIModeRow.h"

#include <QHash>
#include <QPointer>

#include <optional>

class AppSettings;
class ToolStatusLine;

// What the AI modes panel works with; both outlive the panel.
struct AIModesServices
{
    AppSettings &settings;
    // Handed to the editor sheet for its trial runs.
    ModeTester tester;
};

// The AI modes section of the models page: one row per stored mode and
// every operation on the list. It stores nothing itself: each change goes
// through the settings' mode operations, and the rows follow the settings.
class AIModesPanel : public GlassPanel
{
    Q_OBJECT

public:
    explicit AIModesPanel(AIModesServices services, QWidget *parent = nullptr);
    ~AIModesPanel() override;

    AIModeRow::Actions actions(const AIMode &mode);
    void save(const AIMode &mode, bool isNew);
    // What "Dodaj tryb" and "Przywróć domyślne tryby" do.
    void addMode();
    void askToRestore();

    // The rows in list order.
    QList<AIModeRow *> rows() const;
    ToolStatusLine *aiOffHint() const { return m_aiOff; }
    QAbstractButton *addButton() const { return m_add; }
    QAbstractButton *restoreButton() const { return m_restore; }
    // The open editor and confirmations, null while none is shown.
    AIModeEditorSheet *editor() const { return m_editor; }
    ConfirmSheet *deleteConfirmation() const { return m_deleteBox; }
    ConfirmSheet *restoreConfirmation() const { return m_restoreBox; }
    std::optional<AIModeEditorRequest> editorRequest() const { return m_editorRequest; }

private:
    void refresh();
    void openEditor(AIModeEditorRequest request);
    void askToDelete(const AIMode &mode);

    AIModesServices m_services;
    QAbstractButton *m_add;
    ToolStatusLine *m_aiOff;
    QVBoxLayout *m_list;
    QHash<QUuid, AIModeRow *> m_rows;
    QAbstractButton *m_restore;
    std::optional<AIModeEditorRequest> m_editorRequest;
    QPointer<AIModeEditorSheet> m_editor;
    QPointer<ConfirmSheet> m_deleteBox;
    QPointer<ConfirmSheet> m_restoreBox;
};
