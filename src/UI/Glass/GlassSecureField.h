#pragma once

#include "UI/Glass/GlassSurface.h"

class QLineEdit;
class GlassPlainButton;

// An input for secrets: masked until the eye button reveals it, on `track`
// glass. A new field always starts masked.
class GlassSecureField : public GlassSurfaceWidget
{
    Q_OBJECT

public:
    GlassSecureField(const QString &title, const QString &text = {}, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    bool isRevealed() const { return m_revealed; }
    void setRevealed(bool revealed);

    QLineEdit *entry() const { return m_entry; }
    GlassPlainButton *eyeButton() const { return m_eye; }

Q_SIGNALS:
    void textEdited(const QString &text);

private:
    QLineEdit *m_entry;
    GlassPlainButton *m_eye;
    bool m_revealed = false;
};
