#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// What a screen shows badly at its size: a kit label whose text is cut (an
// ellipsis where the whole text does not fit, wrapped lines taller than
// the label), a label, control or text field cut off by what holds it or
// by the window's edge (a scrolling view cuts at its top and bottom on
// purpose, never at its sides, and what holds it inside the view never
// cuts), and two of them laid out over each other. One line per fault,
// naming the texts.
namespace DesignPreviewLayout {

QStringList faults(const QList<QWidget *> &windows);

} // namespace DesignPreviewLayout
