#include "UI/Main/SheetPlacement.h"

#include <QDialog>
#include <QEvent>

namespace SheetPlacement {

namespace {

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

// Places its sheet as the sheet is about to be shown.
class Placer : public QObject
{
public:
    explicit Placer(QDialog &sheet)
        : QObject(&sheet)
        , m_sheet(sheet)
    {
        sheet.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_sheet && event->type() == QEvent::Show)
            placeInWindow(m_sheet);
        return false;
    }

private:
    QDialog &m_sheet;
};

} // namespace

void makeSheet(QDialog &sheet)
{
    sheet.setWindowFlag(Qt::FramelessWindowHint);
    new Placer(sheet);
}

} // namespace SheetPlacement
