/*
 * Wraps a status line in an inset widget that is visible only while a status is set.
 */
#include "UI/Main/OptionalStatusLine.h"

#include "UI/Main/Tools/ToolStatusLine.h"

#include <QVBoxLayout>

OptionalStatusLine::OptionalStatusLine(int leftInset, QWidget *parent)
    : QWidget(parent)
    , m_line(new ToolStatusLine(QString(), InlineStatus::Tone::neutral, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(leftInset, 0, 0, 0);
    column->addWidget(m_line);
    setVisible(false);
}

void OptionalStatusLine::setStatus(std::optional<InlineStatus> status)
{
    m_status = std::move(status);
    // Clearing leaves the old words in m_line; hiding the whole widget takes them off the screen.
    if (m_status)
        m_line->setStatus(m_status->text, m_status->tone);
    setVisible(m_status.has_value());
}
