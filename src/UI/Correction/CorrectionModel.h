#pragma once

#include "Hotkeys/GlobalChords.h"
#include "Learning/SelfLearning.h"

#include <QObject>
#include <QString>

#include <functional>

// The state of one correction panel: the selection, the correction being
// typed and what confirming would do. The fix-selection command fills in
// the callbacks. An equal write notifies nobody. Main thread only.
class CorrectionModel : public QObject
{
    Q_OBJECT
public:
    // `text` starts as the selection without surrounding whitespace.
    explicit CorrectionModel(const QString &original, QObject *parent = nullptr);

    QString original() const { return m_original; }
    void setOriginal(const QString &original);
    QString text() const { return m_text; }
    void setText(const QString &text);
    const SelfLearning::ManualPreview &preview() const { return m_preview; }
    void setPreview(const SelfLearning::ManualPreview &preview);

    std::function<SelfLearning::ManualPreview(const QString &)> previewFor = [](const QString &) {
        return SelfLearning::ManualPreview::unchanged();
    };
    std::function<void()> onSubmit = [] {};
    // The chord of the command that opened the panel, shown in its header.
    QString shortcutText = GlobalChords::standard().correction.display;
    std::function<void()> onCancel = [] {};

Q_SIGNALS:
    void originalChanged();
    void textChanged(const QString &text);
    void previewChanged();

private:
    QString m_original;
    QString m_text;
    SelfLearning::ManualPreview m_preview = SelfLearning::ManualPreview::unchanged();
};
