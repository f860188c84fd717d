/*
 * Places a fixed set of question buttons either in one row or in one column, with no layout of its
 * own. heightForWidth() tells the surrounding layout the height for a width, and place() makes the
 * same choice once the real width arrives in resizeEvent().
 */
#include "UI/Meetings/MeetingSuggestionChips.h"

#include "UI/Glass/GlassButtonStyle.h"

#include <QResizeEvent>

namespace {
constexpr int spacing = 8;
}

MeetingSuggestionChips::MeetingSuggestionChips(const QStringList &questions,
                                               std::function<void(const QString &)> onPick,
                                               QWidget *parent)
    : QWidget(parent)
{
    // Placed by hand: a layout of its own would hide the height it needs
    // at a width from the layout it stands in.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const QString &question : questions) {
        auto *chip = new GlassButton(
            question, GlassButtonStyle::smallCapsule(GlassButtonStyle::Kind::neutral), this);
        connect(chip, &QAbstractButton::clicked, this, [onPick, question] {
            // Callback and question are captured by value, so each chip keeps its own text after
            // the constructor's arguments are gone.
            if (onPick)
                onPick(question);
        });
        m_chips.append(chip);
    }
}

QSize MeetingSuggestionChips::sizeHint() const
{
    return QSize(rowWidth(), heightForWidth(rowWidth()));
}

int MeetingSuggestionChips::rowWidth() const
{
    int width = 0;
    for (const QAbstractButton *chip : m_chips)
        width += chip->sizeHint().width();
    // Three chips of 100, 120 and 90 px need 310 + 2 * 8 = 326. The max keeps an empty list at 0
    // instead of -8.
    return width + spacing * std::max<int>(0, m_chips.size() - 1);
}

QSize MeetingSuggestionChips::minimumSizeHint() const
{
    // The narrowest usable form is the column, which is as wide as its widest chip.
    int widest = 0;
    for (const QAbstractButton *chip : m_chips)
        widest = std::max(widest, chip->sizeHint().width());
    return QSize(widest, heightForWidth(widest));
}

int MeetingSuggestionChips::heightForWidth(int width) const
{
    const int chip = m_chips.isEmpty() ? 0 : m_chips.first()->sizeHint().height();
    // Must stay the exact opposite of the test in place(), or the chips would not fit the height
    // reserved here. With a row width of 326 and chips 28 px high, width 326 gives 28 and width
    // 325 gives 3 * 28 + 2 * 8 = 100. The first chip's height stands for all of them.
    if (rowWidth() <= width)
        return chip;
    return chip * m_chips.size() + spacing * std::max<int>(0, m_chips.size() - 1);
}

void MeetingSuggestionChips::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(event->size().width());
}

void MeetingSuggestionChips::place(int width)
{
    const bool stacked = rowWidth() > width;
    int x = 0;
    int y = 0;
    for (QAbstractButton *chip : std::as_const(m_chips)) {
        const QSize size = chip->sizeHint();
        chip->setGeometry(x, y, size.width(), size.height());
        if (stacked)
            y += size.height() + spacing;
        else
            x += size.width() + spacing;
    }
    // The surrounding layout is asked to measure again just when the form flips; asking on every
    // resize would start needless layout passes.
    if (stacked != m_stacked) {
        m_stacked = stacked;
        updateGeometry();
    }
}
