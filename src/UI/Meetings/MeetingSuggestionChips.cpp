#include "UI/Meetings/MeetingSuggestionChips.h"

#include "UI/Glass/GlassButtonStyle.h"

#include <QBoxLayout>
#include <QResizeEvent>

namespace {
constexpr int spacing = 8;
}

MeetingSuggestionChips::MeetingSuggestionChips(const QStringList &questions,
                                               std::function<void(const QString &)> onPick,
                                               QWidget *parent)
    : QWidget(parent)
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_layout->setSpacing(spacing);
    for (const QString &question : questions) {
        auto *chip = new GlassButton(
            question, GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral));
        connect(chip, &QAbstractButton::clicked, this, [onPick, question] {
            if (onPick)
                onPick(question);
        });
        m_layout->addWidget(chip, 0, Qt::AlignLeft);
        m_chips.append(chip);
    }
    m_layout->addStretch(1);
}

int MeetingSuggestionChips::rowWidth() const
{
    int width = 0;
    for (const QAbstractButton *chip : m_chips)
        width += chip->sizeHint().width();
    return width + spacing * std::max<int>(0, m_chips.size() - 1);
}

QSize MeetingSuggestionChips::minimumSizeHint() const
{
    int widest = 0;
    for (const QAbstractButton *chip : m_chips)
        widest = std::max(widest, chip->sizeHint().width());
    return QSize(widest, heightForWidth(widest));
}

bool MeetingSuggestionChips::isStacked() const
{
    return m_layout->direction() == QBoxLayout::TopToBottom;
}

int MeetingSuggestionChips::heightForWidth(int width) const
{
    const int chip = m_chips.isEmpty() ? 0 : m_chips.first()->sizeHint().height();
    if (rowWidth() <= width)
        return chip;
    return chip * m_chips.size() + spacing * std::max<int>(0, m_chips.size() - 1);
}

void MeetingSuggestionChips::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const auto direction =
        rowWidth() <= event->size().width() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (direction != m_layout->direction()) {
        m_layout->setDirection(direction);
        updateGeometry();
    }
}
