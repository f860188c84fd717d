/*
 * Holds the row that sends the user through the introduction again, and the footer with the
 * version and the data folder. The row writes two settings on a click and swaps its trailing
 * button for a badge when the setting's change signal comes back. The footer shows the folder in a
 * label that shortens what is displayed but keeps the whole text apart, so that resizing and
 * copying never work from the shortened form.
 */
#include "UI/Main/Settings/OnboardingResetRow.h"

#include "App/Settings/AppSettings.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassTokens.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

OnboardingResetRow::OnboardingResetRow(AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_trailing(new QWidget)
    , m_trailingLayout(new QHBoxLayout(m_trailing))
{
    m_trailingLayout->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new GlassRow(tr("Uruchom wprowadzenie ponownie"),
                                   tr("Wprowadzenie pokaże się przy następnym uruchomieniu."),
                                   QStringLiteral("arrow.counterclockwise"), false, m_trailing,
                                   this));
    connect(&m_settings, &AppSettings::onboardingDoneChanged, this, &OnboardingResetRow::sync);
    sync();
}

void OnboardingResetRow::sync()
{
    const bool done = m_settings.onboardingDone();
    if (done == (m_button != nullptr))
        return;
    // The casts give both pointers one type for the list. sync() can run inside the old button's
    // own click, which clears the flag, so the button is hidden at once but deleted only when
    // control is back in the event loop.
    for (QWidget *old : {static_cast<QWidget *>(m_button), static_cast<QWidget *>(m_badge)}) {
        if (old) {
            old->hide();
            old->deleteLater();
        }
    }
    m_button = nullptr;
    m_badge = nullptr;
    if (done) {
        m_button = new GlassButton(tr("Uruchom"),
                                   GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral));
        m_button->setAccessibleName(tr("Uruchom wprowadzenie ponownie"));
        // The step first: the flag is what makes the next launch show it.
        connect(m_button, &QAbstractButton::clicked, this, [this] {
            m_settings.setOnboardingStep(QStringLiteral("welcome"));
            m_settings.setOnboardingDone(false);
        });
        m_trailingLayout->addWidget(m_button);
    } else {
        m_badge = new GlassBadge(tr("Zaplanowane"), QStringLiteral("checkmark"),
                                 GlassBadge::Tone::success);
        m_trailingLayout->addWidget(m_badge);
    }
    // The button and the badge differ in size, so the layout around the trailing widget has to ask
    // for its size again.
    m_trailing->updateGeometry();
}

namespace {

// The application's icon (the installed one is the same picture), drawn
// sharp at twice the size.
QPixmap applicationIcon(int side)
{
    // For a side of 26 this is 52 by 52 pixels; with the ratio of 2 set below, the pixmap still
    // takes up 26 by 26 in the layout.
    QImage image(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSvgRenderer(QStringLiteral(":/brand/BrandSymbol.svg")).render(&painter, QRectF(image.rect()));
    // Painting has to be finished before the image is converted.
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(2);
    return pixmap;
}

} // namespace

MiddleElidedLabel::MiddleElidedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
    , m_full(text)
{
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setToolTip(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize MiddleElidedLabel::minimumSizeHint() const
{
    // Eight ellipses wide whatever the text is. QLabel's own hint would follow the text and keep
    // the label from getting narrower than it, so nothing would ever be cut.
    return {fontMetrics().horizontalAdvance(QStringLiteral("……")) * 4,
            QLabel::minimumSizeHint().height()};
}

void MiddleElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Cut from `m_full` and not from the text on display: otherwise a label once narrowed could
    // not show more when it gets wider again.
    setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, contentsRect().width()));
}

// The shortened text is no path: a copy of any of it is the whole path.
void MiddleElidedLabel::copyFull() const
{
    QGuiApplication::clipboard()->setText(m_copy.isEmpty() ? m_full : m_copy);
}

void MiddleElidedLabel::keyPressEvent(QKeyEvent *event)
{
    // QLabel would copy the selected characters, ellipsis included. Without a selection, and for
    // other keys, its own handling stays.
    if (event->matches(QKeySequence::Copy) && hasSelectedText()) {
        copyFull();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void MiddleElidedLabel::contextMenuEvent(QContextMenuEvent *event)
{
    // Takes the place of QLabel's menu, whose copy would take the shortened text. This entry needs
    // no selection. exec() returns once the menu is closed, so the menu can live on the stack.
    QMenu menu(this);
    menu.addAction(tr("Kopiuj"), this, &MiddleElidedLabel::copyFull);
    menu.exec(event->globalPos());
}

VersionFooter::VersionFooter(const QString &versionLine, const QString &dataDirectory,
                             QWidget *parent)
    : QWidget(parent)
    , m_version(versionLine)
    , m_data(new MiddleElidedLabel(dataText(dataDirectory)))
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(8, 4, 8, 0);
    line->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(applicationIcon(26));
    icon->setFixedSize(26, 26);
    icon->setAccessibleName(QString());
    line->addWidget(icon, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new GlassLabel(QStringLiteral("Velmora"), GlassFont::ui(13, QFont::DemiBold),
                                    GlassColor::textPrimary));
    texts->addWidget(new GlassLabel(versionLine,
                                    GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                                    GlassColor::textSecondary));
    line->addLayout(texts);
    line->addSpacing(16);
    line->addStretch(1);

    // The label shows the path behind a "Dane:" prefix; the copy leaves the prefix out, so it can
    // be pasted as a path.
    m_data->setCopyText(QDir::toNativeSeparators(dataDirectory));
    m_data->setFont(GlassFont::ui(11, QFont::Normal));
    QPalette palette = m_data->palette();
    palette.setColor(QPalette::WindowText, GlassColor::textTertiary);
    m_data->setPalette(palette);
    m_data->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(m_data, 1, Qt::AlignVCenter);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 64));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 1);
    setGraphicsEffect(shadow);
}

QString VersionFooter::dataText(const QString &dataDirectory)
{
    return tr("Dane: %1").arg(dataDirectory);
}
