/*
 * Wraps a password line edit and an eye button, and switches between two states. Normally the
 * entry itself holds the text; after setStoredText the secret lives in m_stored and the entry
 * holds only mask characters. Leaving that state, by an edit or by setText, goes through
 * leaveStored, which clears the secret and enables the eye again.
 */
#include "UI/Glass/GlassSecureField.h"

#include "UI/Glass/GlassPlainButton.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Glass/GlassTokens.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace {

// What the entry holds in place of a stored secret.
constexpr QChar maskCharacter(0x2022);

} // namespace

GlassSecureField::GlassSecureField(const QString &title, const QString &text, QWidget *parent)
    : GlassSurfaceWidget(GlassSurfaceKind::track, GlassShape::roundedRectangle(12), std::nullopt,
                         false, parent)
    , m_entry(new QLineEdit(text, this))
    , m_eye(new GlassPlainButton(QStringLiteral("eye"), 13, GlassColor::textSecondary, {22, 22},
                                 this))
{
    GlassTextFieldStyle::applyPlainField(m_entry);
    m_entry->setPlaceholderText(title);
    m_entry->setAccessibleName(title);
    m_entry->setEchoMode(QLineEdit::Password);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12 - 2, 0, 12, 0);
    row->setSpacing(8);
    row->addWidget(m_entry, 1);
    row->addWidget(m_eye);
    setMinimumHeight(32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_eye, &QAbstractButton::clicked, this, [this] { setRevealed(!m_revealed); });
    // QLineEdit emits textEdited for the user's edits but not for setText, so the setText in
    // leaveStored doesn't come back here.
    connect(m_entry, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_holdsStored) {
            Q_EMIT textEdited(text);
            return;
        }
        QString typed = text;
        // Typing "a" before four mask characters leaves "a"; deleting one of them leaves an empty
        // text. The state is left before the signal, so a listener calling text() gets the typed
        // value.
        typed.remove(maskCharacter);
        leaveStored(typed);
        Q_EMIT textEdited(typed);
    });
    setRevealed(false);
}

QString GlassSecureField::text() const
{
    return m_holdsStored ? m_stored : m_entry->text();
}

void GlassSecureField::setText(const QString &text)
{
    leaveStored(text);
}

void GlassSecureField::setStoredText(const QString &secret)
{
    m_holdsStored = true;
    m_stored = secret;
    m_entry->setText(QString(secret.size(), maskCharacter));
    m_entry->setCursorPosition(0);
    // Hiding must still work in the stored state: a field revealed earlier would otherwise show
    // the mask characters as plain text with the eye open.
    setRevealed(false);
    syncEye();
}

void GlassSecureField::leaveStored(const QString &typed)
{
    const bool wasStored = m_holdsStored;
    m_holdsStored = false;
    m_stored.clear();
    m_entry->setText(typed);
    // The eye depends only on the stored state, so plain text changes leave it alone.
    if (wasStored)
        syncEye();
}

void GlassSecureField::syncEye()
{
    m_eye->setEnabled(!m_holdsStored);
    m_eye->setColor(m_holdsStored ? GlassColor::textTertiary : GlassColor::textSecondary);
}

void GlassSecureField::setRevealed(bool revealed)
{
    // Only revealing is refused; hiding passes, as setStoredText needs.
    if (revealed && m_holdsStored)
        return;
    m_revealed = revealed;
    m_entry->setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    m_eye->setSystemImage(revealed ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    const QString label = revealed ? tr("Ukryj") : tr("Pokaż");
    m_eye->setToolTip(label);
    m_eye->setAccessibleName(label);
}
