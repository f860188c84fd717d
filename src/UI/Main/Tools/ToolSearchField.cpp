/*
 * Lays a magnifier, a line edit and a clear button in one row on a glass surface. The line edit
 * holds the text itself: text() and setText() go straight to it. Its textChanged signal is the one
 * path that toggles the button and notifies listeners, so typing, setText() and clearing all
 * behave alike.
 */
#include "UI/Main/Tools/ToolSearchField.h"

#include "UI/Glass/GlassPlainButton.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassTextFieldStyle.h"

#include <QHBoxLayout>
#include <QLineEdit>

ToolSearchField::ToolSearchField(const QString &prompt, QWidget *parent)
    : GlassSurfaceWidget(GlassSurfaceKind::track, GlassShape::roundedRectangle(12), std::nullopt,
                         false, parent)
    , m_field(new QLineEdit(this))
    , m_clear(new GlassPlainButton(QStringLiteral("xmark.circle.fill"), 13,
                                   GlassColor::textTertiary, {16, 16}, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    auto *magnifier =
        new GlassSymbolView(QStringLiteral("magnifyingglass"), 13, GlassColor::textSecondary, this);
    row->addWidget(magnifier);
    GlassTextFieldStyle::applyPlainField(m_field);
    m_field->setPlaceholderText(prompt);
    // The placeholder is not announced: the prompt is the field's name too.
    m_field->setAccessibleName(prompt);
    row->addWidget(m_field, 1);
    row->addWidget(m_clear);
    m_clear->setToolTip(tr("Wyczyść wyszukiwanie"));
    m_clear->setAccessibleName(tr("Wyczyść wyszukiwanie"));
    // The field starts empty and has sent no textChanged yet, so the button has to be hidden by
    // hand.
    m_clear->hide();
    setMinimumHeight(38);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        Q_EMIT textChanged(text);
    });
    // Clearing makes the field emit textChanged with an empty string, which hides this button
    // again.
    connect(m_clear, &QAbstractButton::clicked, m_field, &QLineEdit::clear);
}

QString ToolSearchField::text() const
{
    return m_field->text();
}

void ToolSearchField::setText(const QString &text)
{
    m_field->setText(text);
}
