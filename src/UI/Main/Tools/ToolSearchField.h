#pragma once

#include "UI/Glass/GlassSurface.h"

class QLineEdit;
class GlassPlainButton;

// A one-line search field: magnifier, text, and a clear button shown while
// there is text.
class ToolSearchField : public GlassSurfaceWidget
{
    Q_OBJECT

public:
    explicit ToolSearchField(const QString &prompt, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QLineEdit *field() const { return m_field; }
    GlassPlainButton *clearButton() const { return m_clear; }

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QLineEdit *m_field;
    GlassPlainButton *m_clear;
};
