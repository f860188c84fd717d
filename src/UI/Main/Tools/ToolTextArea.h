#pragma once

#include "UI/Glass/GlassSurface.h"

class QPlainTextEdit;

// A plain-text editor in a monospaced face on `track` glass, its height
// kept between two bounds; longer text scrolls inside.
class ToolTextArea : public GlassSurfaceWidget
{
    Q_OBJECT

public:
    ToolTextArea(double minHeight, double maxHeight, const QString &label,
                 QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QPlainTextEdit *editor() const { return m_editor; }
    // 3 pt between the lines of every paragraph of `editor`, those typed
    // later included.
    static void spaceLines(QPlainTextEdit *editor);

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QPlainTextEdit *m_editor;
};
