#pragma once

#include "Learning/SelfLearning.h"

#include <QWidget>

class CorrectionModel;
class GlassButton;
class GlassLabel;
class GlassMultilineField;
class GlassSymbolView;

// The correction panel's content: the selection, the field with the
// correct version and a live sentence saying what confirming will do.
// Main thread only.
class CorrectionView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 460;
    static constexpr int margin = 16;
    static constexpr double cornerRadius = 28;
    // The field grows to this many lines, then scrolls.
    static constexpr int maxFieldLines = 4;

    explicit CorrectionView(CorrectionModel &model, QWidget *parent = nullptr);

    // The selection line: the selection without surrounding whitespace, in
    // quotes; on two lines at most, cut in the middle.
    static QString selectionText(const QString &original);
    // "misheard → correct" pairs joined by ", ".
    static QString list(const QList<TermCorrection> &pairs);
    struct PreviewLine
    {
        QString symbol;
        bool accent = false;
        QString sentence;
        bool operator==(const PreviewLine &) const = default;
    };
    static PreviewLine previewLine(const SelfLearning::ManualPreview &preview);

    GlassMultilineField *field() const { return m_field; }
    GlassLabel *shortcutLabel() const { return m_shortcut; }
    GlassLabel *selectionLabel() const { return m_selection; }
    GlassLabel *sentenceLabel() const { return m_sentence; }
    GlassSymbolView *previewSymbol() const { return m_symbol; }
    GlassButton *cancelButton() const { return m_cancel; }
    GlassButton *submitButton() const { return m_submit; }

    // The first preview; the field takes the focus.
    void start();
    // Return and "Popraw": nothing while the preview is unchanged.
    void submit();

Q_SIGNALS:
    // The field grew or shrank, or the selection changed.
    void contentHeightChanged();

private:
    void refreshPreview();

    CorrectionModel &m_model;
    GlassLabel *m_shortcut;
    GlassLabel *m_selection;
    GlassMultilineField *m_field;
    GlassSymbolView *m_symbol;
    GlassLabel *m_sentence;
    GlassButton *m_cancel;
    GlassButton *m_submit;
};
