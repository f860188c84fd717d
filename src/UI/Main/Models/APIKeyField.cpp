/*
 * Builds the key entry block and keeps its buttons in step with its state. The text, the running
 * check, the saved flag and the status each have a setter, and every setter ends in sync(), which
 * asks the pure enablement() what may be pressed or shown and applies the answer to the widgets.
 * Clicks leave through the callbacks in m_actions, removal only after confirmRemove(); the results
 * come back through the setters. ProviderLink is a small self-painted text button beside the
 * title.
 */
#include "UI/Main/Models/APIKeyField.h"

#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSecureField.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/ConfirmAlert.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/Tools/ToolSpinner.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Where the title text starts: left margin 4, symbol width 28 and spacing 12 make 44. The entry
// row and the outcome line use it to line up under the title, so change these numbers together.
constexpr int keyTextInset = 44;
constexpr double keyArrowSize = 9;
constexpr double arrowGap = 4;

QFont linkFont()
{
    return GlassFont::face(QStringLiteral("Inter-Regular"), 12);
}

} // namespace

ProviderLink::ProviderLink(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);
}

// Uses the same font, gap and arrow size as paintEvent(), or the arrow would be cut off. A text
// 80.3 wide gives 80.3 + 4 + 9 = 93.3, rounded up to 94, plus 2 spare pixels: 96.
QSize ProviderLink::sizeHint() const
{
    const QFontMetricsF metrics(linkFont());
    return {int(std::ceil(metrics.horizontalAdvance(text()) + arrowGap + keyArrowSize)) + 2,
            int(std::ceil(metrics.height()))};
}

void ProviderLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = underMouse() ? GlassColor::textPrimary : GlassColor::textSecondary;
    painter.setFont(linkFont());
    painter.setPen(color);
    const double textWidth = QFontMetricsF(linkFont()).horizontalAdvance(text());
    painter.drawText(QRectF(0, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    GlassSymbols::paint(painter, QStringLiteral("arrow.up.right"),
                        QRectF(textWidth + arrowGap, 0, keyArrowSize, height()), keyArrowSize,
                        color);
}

bool APIKeyField::isEmpty(const QString &key)
{
    for (const QChar c : key) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

// Save stays possible during a check, while verify and remove wait for its end. For a typed key
// with isSaved, isChecking and hasStatus all true, save, spinner and offersRemove are true and the
// rest false: the remove button shows but is disabled, and the old status is held back.
APIKeyField::Enablement APIKeyField::enablement(const QString &key, bool isChecking, bool isSaved,
                                                bool hasStatus)
{
    const bool empty = isEmpty(key);
    return {.save = !empty,
            .verify = !empty && !isChecking,
            .spinner = isChecking,
            .offersRemove = isSaved,
            .remove = isSaved && !isChecking,
            .showsStatus = hasStatus && !isChecking};
}

// All four actions must be set, since calling an empty std::function throws. The spinner takes the
// verify button as its parent, so m_verify has to stay declared before m_spinner.
APIKeyField::APIKeyField(Texts texts, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_field(new GlassSecureField(texts.placeholder))
    , m_save(new GlassButton(tr("Zapisz"),
                             GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral)))
    , m_verify(new GlassButton(tr("Sprawdź"),
                               GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral)))
    , m_spinner(new ToolSpinner(12, m_verify))
    , m_remove(new GlassButton(tr("Usuń klucz"), QStringLiteral("trash"),
                               GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral)))
    , m_outcome(new OptionalStatusLine(keyTextInset))
    , m_link(new ProviderLink(texts.linkTitle))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(10);

    auto *title = new QHBoxLayout;
    title->setContentsMargins(4, 6, 4, 0);
    title->setSpacing(12);
    auto *symbol = new GlassSymbolView(QStringLiteral("key"), 18, GlassColor::icon, this);
    symbol->setFixedWidth(28);
    title->addWidget(symbol);
    title->addWidget(new GlassLabel(texts.title,
                                    GlassFont::face(QStringLiteral("Inter-Regular"), 14),
                                    GlassColor::textPrimary, this));
    title->addStretch(1);
    title->addWidget(m_link);
    column->addLayout(title);
    connect(m_link, &QAbstractButton::clicked, this,
            [this, url = texts.linkURL] { m_actions.openUrl(url); });

    auto *entry = new QHBoxLayout;
    entry->setContentsMargins(keyTextInset, 0, 0, 0);
    entry->setSpacing(8);
    entry->addWidget(m_field, 1);
    entry->addWidget(m_save);
    entry->addWidget(m_verify);
    // The layout sits on the button itself, so the spinner stays centred at whatever width the
    // button has.
    auto *spinnerSlot = new QHBoxLayout(m_verify);
    spinnerSlot->setContentsMargins(0, 0, 0, 0);
    spinnerSlot->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_remove->setSymbolColor(GlassColor::destructive);
    entry->addWidget(m_remove);
    column->addLayout(entry);
    column->addWidget(m_outcome);

    // The buttons are updated before the signal goes out, so a listener finds them matching the
    // new text.
    connect(m_field, &GlassSecureField::textEdited, this, [this](const QString &text) {
        sync();
        Q_EMIT keyEdited(text);
    });
    connect(m_save, &QAbstractButton::clicked, this, [this] { m_actions.save(); });
    connect(m_verify, &QAbstractButton::clicked, this, [this] { m_actions.verify(); });
    connect(m_remove, &QAbstractButton::clicked, this, &APIKeyField::confirmRemove);
    // Gives the starting state: with an empty field, save and verify are disabled, and the spinner
    // and the remove button are hidden.
    sync();
}

QString APIKeyField::key() const
{
    return m_field->text();
}

void APIKeyField::setTypedKey(const QString &key)
{
    m_field->setText(key);
    sync();
}

void APIKeyField::setStoredKey(const QString &key)
{
    m_field->setStoredText(key);
    sync();
}

void APIKeyField::setStatus(std::optional<InlineStatus> status)
{
    m_status = std::move(status);
    sync();
}

void APIKeyField::setChecking(bool checking)
{
    m_checking = checking;
    sync();
}

void APIKeyField::setSaved(bool saved)
{
    m_saved = saved;
    sync();
}

// Safe to repeat in the same state. The verify button's empty text marks that the spinner has
// already taken its place, so a second call during a check does not measure the blank button.
void APIKeyField::sync()
{
    const Enablement e = enablement(key(), m_checking, m_saved, m_status.has_value());
    m_save->setEnabled(e.save);
    m_verify->setEnabled(e.verify);
    // The spinner stands in for the label, in the label's width.
    if (e.spinner && !m_verify->text().isEmpty()) {
        // The width is fixed while the label is still there; once the text is cleared, the size
        // hint no longer includes it.
        m_verify->setFixedWidth(m_verify->sizeHint().width());
        m_verify->setText(QString());
    } else if (!e.spinner && m_verify->text().isEmpty()) {
        m_verify->setText(tr("Sprawdź"));
        // setFixedWidth() set both the minimum and the maximum, so both are released for the
        // button to follow its label again.
        m_verify->setMinimumWidth(0);
        m_verify->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_spinner->setVisible(e.spinner);
    m_remove->setVisible(e.offersRemove);
    m_remove->setEnabled(e.remove);
    m_outcome->setStatus(e.showsStatus ? m_status : std::nullopt);
}

// The message is read at the time of the click, so setRemoveMessage() needs no sync().
void APIKeyField::confirmRemove()
{
    if (!m_saved)
        return;
    confirmDestructive(this, tr("Usunąć klucz?"), m_removeMessage, tr("Usuń klucz"),
                       [this] { m_actions.remove(); });
}
