#pragma once

#include "Enhancement/ModeTester.h"
#include "UI/Main/Modes/AIModeEditorRequest.h"

#include <QDialog>

#include <functional>

class AIModeDeadlineStepper;
class AIModeSymbolGrid;
class AIModeTestPanel;
class GlassBadge;
class GlassButton;
class GlassIconBadge;
class GlassLabel;
class GlassSegmentedPicker;
class GlassTextField;
class QHBoxLayout;
class QScrollArea;
class QShortcut;
class ToolCaption;
class ToolStatusLine;
class ToolTextArea;

// The modal sheet that creates or edits one AI mode on a private draft:
// name, symbol, kind, time limit and prompt, with a trial run of the draft.
// Nothing is stored here: saving hands the draft (its name trimmed, its
// prompt as typed) to `onSave` and closes; Escape and "Anuluj" discard it.
class AIModeEditorSheet : public QDialog
{
    Q_OBJECT

public:
    using OnSave = std::function<void(const AIMode &, bool isNew)>;

    static constexpr QSize minimumSheetSize{660, 480};
    static constexpr QSize idealSheetSize{680, 680};
    static constexpr QSize maximumSheetSize{820, 980};

    AIModeEditorSheet(AIModeEditorRequest request, ModeTester tester, OnSave onSave,
                      QWidget *parent = nullptr);

    const AIModeEditorRequest &request() const { return m_request; }
    const AIMode &draft() const { return m_draft; }

    // Both the trimmed name and the trimmed prompt hold something.
    static bool canSave(const AIMode &draft);
    // "Podaj nazwę trybu." or "Prompt nie może być pusty.", nothing when valid.
    static std::optional<QString> validationMessage(const AIMode &draft);
    // The prompt is not blank and lacks the dictionary marker.
    static bool showsDictionaryHint(const AIMode &draft);
    // The shipped prompt may be brought back.
    static bool showsRestore(const AIMode &draft);
    // The header's second line.
    static QString subtitle(const AIModeEditorRequest &request, const AIMode &draft);

    GlassTextField *nameField() const { return m_name; }
    AIModeSymbolGrid *symbolGrid() const { return m_symbols; }
    GlassSegmentedPicker *kindPicker() const { return m_kind; }
    AIModeDeadlineStepper *stepper() const { return m_stepper; }
    ToolTextArea *promptArea() const { return m_prompt; }
    AIModeTestPanel *testPanel() const { return m_test; }
    GlassButton *saveButton() const { return m_save; }
    GlassButton *cancelButton() const { return m_cancel; }
    QShortcut *saveShortcut() const { return m_saveShortcut; }
    GlassLabel *titleLabel() const { return m_title; }
    GlassLabel *subtitleLabel() const { return m_subtitle; }
    // Null while absent.
    GlassBadge *builtInBadge() const { return m_builtIn; }
    GlassButton *restoreButton() const { return m_restore; }
    ToolStatusLine *validationLine() const { return m_validation; }
    ToolStatusLine *dictionaryHint() const { return m_dictionaryHint; }
    ToolCaption *kindCaption() const { return m_kindCaption; }

    // Saves as the save button does, when the draft may be saved.
    void save();

private:
    static int openingHeight(const QWidget &header, const QScrollArea &scroll,
                             const QWidget &footer);
    QWidget *buildHeader();
    QWidget *buildSettingsPanel();
    QWidget *buildPromptPanel();
    QWidget *buildFooter();
    void edited();

    const AIModeEditorRequest m_request;
    OnSave m_onSave;
    AIMode m_draft;
    // Opened in a window shorter than the ideal sheet.
    const bool m_short;
    GlassIconBadge *m_headerIcon = nullptr;
    QHBoxLayout *m_headerRow = nullptr;
    GlassLabel *m_title = nullptr;
    GlassLabel *m_subtitle = nullptr;
    GlassBadge *m_builtIn = nullptr;
    GlassTextField *m_name = nullptr;
    AIModeSymbolGrid *m_symbols = nullptr;
    GlassSegmentedPicker *m_kind = nullptr;
    ToolCaption *m_kindCaption = nullptr;
    AIModeDeadlineStepper *m_stepper = nullptr;
    QHBoxLayout *m_promptHeaderTrailing = nullptr;
    GlassButton *m_restore = nullptr;
    ToolTextArea *m_prompt = nullptr;
    ToolStatusLine *m_dictionaryHint = nullptr;
    AIModeTestPanel *m_test = nullptr;
    ToolStatusLine *m_validation = nullptr;
    GlassButton *m_cancel = nullptr;
    GlassButton *m_save = nullptr;
    QShortcut *m_saveShortcut = nullptr;
};
