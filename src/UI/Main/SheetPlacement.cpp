#include "UI/Main/SheetPlacement.h"

#include <QDialog>

namespace SheetPlacement {

void placeInWindow(QDialog &sheet)
{
    const QWidget *owner = sheet.parentWidget() ? sheet.parentWidget()->window() : nullptr;
    if (!owner)
        return;
    const QRect area = owner->geometry().adjusted(margin, margin, -margin, -margin);
    // A sheet's least size gives way to a small window: it scrolls inside.
    sheet.setMinimumSize(sheet.minimumSize().boundedTo(area.size()));
    QRect placed({0, 0}, sheet.size().boundedTo(area.size()));
    placed.moveCenter(area.center());
    sheet.setGeometry(placed);
}

} // namespace SheetPlacement
