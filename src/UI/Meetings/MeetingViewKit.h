#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QBoxLayout;
class QLabel;
class QScrollArea;
class QWidget;

// Small building blocks the meeting views share.
namespace MeetingViewKit {

// Plain text the user can select and copy, wrapping as it needs; shown as
// typed (names and questions are never rich text).
QLabel *selectableText(const QString &text, const QFont &font, const QColor &color,
                       QWidget *parent = nullptr);
// A vertical scroll region that lets the panel show through, holding
// `content` at the full width.
QScrollArea *scrollRegion(QWidget *content, QWidget *parent = nullptr);
// A layout with no margins.
QBoxLayout *row(int spacing, QWidget *parent = nullptr);
QBoxLayout *column(int spacing, QWidget *parent = nullptr);
// The caption and spinner line of work in progress ("Piszę notatki...").
QWidget *progressLine(const QString &text, QWidget *parent = nullptr);

} // namespace MeetingViewKit
