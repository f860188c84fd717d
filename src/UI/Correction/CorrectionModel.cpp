/*
 * Holds one correction's state and signals real changes; an equal write ends silently, so a view
 * writing back what it received starts no loop.
 */
#include "UI/Correction/CorrectionModel.h"

CorrectionModel::CorrectionModel(const QString &original, QObject *parent)
    : QObject(parent)
    , m_original(original)
    , m_text(original.trimmed())
{}

void CorrectionModel::setOriginal(const QString &original)
{
    if (original == m_original)
        return;
    // Stored first: the signal carries no value, and CorrectionView reads original() back.
    m_original = original;
    Q_EMIT originalChanged();
}

void CorrectionModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged(text);
}

void CorrectionModel::setPreview(const SelfLearning::ManualPreview &preview)
{
    if (preview == m_preview)
        return;
    m_preview = preview;
    Q_EMIT previewChanged();
}
