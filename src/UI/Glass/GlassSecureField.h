#pragma once

#include "UI/Glass/GlassSurface.h"

class QLineEdit;
class GlassPlainButton;

// An input for secrets: masked until the eye button reveals it, on `track`
// glass. A new field always starts masked. A secret stored earlier can be
// shown as held: masked, never revealed, and not in the entry at all (it
// holds only as many mask characters), so no reveal, copy or accessible
// value can give it away. The first edit drops it and keeps what was typed.
class GlassSecureField : public GlassSurfaceWidget
{
    Q_OBJECT

public:
    GlassSecureField(const QString &title, const QString &text = {}, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // Holds `secret` as stored (see above); text() answers it.
    void setStoredText(const QString &secret);
    bool holdsStoredText() const { return m_holdsStored; }
    bool isRevealed() const { return m_revealed; }
    // Ignored while the field holds a stored secret.
    void setRevealed(bool revealed);

    QLineEdit *entry() const { return m_entry; }
    GlassPlainButton *eyeButton() const { return m_eye; }

Q_SIGNALS:
    void textEdited(const QString &text);

private:
    void leaveStored(const QString &typed);
    void syncEye();

    QLineEdit *m_entry;
    GlassPlainButton *m_eye;
    bool m_revealed = false;
    bool m_holdsStored = false;
    QString m_stored;
};
