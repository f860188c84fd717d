#pragma once

#include "UI/Main/InlineStatus.h"

#include <QWidget>

#include <optional>

class ToolStatusLine;

// An outcome line under a row, inset to line up with the row's text; it
// takes no space while there is nothing to say.
class OptionalStatusLine : public QWidget
{
    Q_OBJECT

public:
    explicit OptionalStatusLine(int leftInset, QWidget *parent = nullptr);

    const std::optional<InlineStatus> &status() const { return m_status; }
    void setStatus(std::optional<InlineStatus> status);
    ToolStatusLine *line() const { return m_line; }

private:
    std::optional<InlineStatus> m_status;
    ToolStatusLine *m_line;
};
