#include "UI/Glass/GlassSecureField.h"

#include "UI/Glass/GlassPlainButton.h"
#include "UI/Glass/GlassTextFieldStyle.h"

#include <QHBoxLayout>
#include <QLineEdit>

GlassSecureField::GlassSecureField(const QString &title, const QString &text, QWidget *parent)
    : GlassSurfaceWidget(GlassSurfaceKind::track, GlassShape::roundedRectangle(12), std::nullopt,
                         false, parent)
    , m_entry(new QLineEdit(text, this))
    , m_eye(new GlassPlainButton(QStringLiteral("eye"), 13, GlassColor::textSecondary, {22, 22},
                                 this))
{
    GlassTextFieldStyle::applyPlainField(m_entry);
    m_entry->setPlaceholderText(title);
    m_entry->setEchoMode(QLineEdit::Password);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12 - 2, 0, 12, 0);
    row->setSpacing(8);
    row->addWidget(m_entry, 1);
    row->addWidget(m_eye);
    setMinimumHeight(32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_eye, &QAbstractButton::clicked, this, [this] { setRevealed(!m_revealed); });
    connect(m_entry, &QLineEdit::textEdited, this, &GlassSecureField::textEdited);
    setRevealed(false);
}

QString GlassSecureField::text() const
{
    return m_entry->text();
}

void GlassSecureField::setText(const QString &text)
{
    m_entry->setText(text);
}

void GlassSecureField::setRevealed(bool revealed)
{
    m_revealed = revealed;
    m_entry->setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    m_eye->setSystemImage(revealed ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    const QString label = revealed ? tr("Ukryj") : tr("Pokaż");
    m_eye->setToolTip(label);
    m_eye->setAccessibleName(label);
}
