#include "UI/Main/SheetPlacement.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>

namespace SheetPlacement {

namespace {

QWidget *ownerOf(const QDialog &sheet)
{
    return sheet.parentWidget() ? sheet.parentWidget()->window() : nullptr;
}

void placeInWindow(QDialog &sheet)
{
    const QWidget *owner = ownerOf(sheet);
    if (!owner)
        return;
    const QRect area = owner->geometry().adjusted(margin, margin, -margin, -margin);
    // A sheet's least size gives way to a small window: it scrolls inside.
    sheet.setMinimumSize(sheet.minimumSize().boundedTo(area.size()));
    QRect placed({0, 0}, sheet.size().boundedTo(area.size()));
    placed.moveCenter(area.center());
    sheet.setGeometry(placed);
}

// Places its sheet as the sheet is about to be shown, and again whenever
// its window moves or changes size or the sheet its own size while it
// shows: a sheet is a window of its own, which its window would leave
// behind.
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
        const QEvent::Type type = event->type();
        if (watched == &m_sheet && type == QEvent::Show) {
            follow(ownerOf(m_sheet));
            placeInWindow(m_sheet);
        } else if (watched == &m_sheet && type == QEvent::Hide) {
            follow(nullptr);
        } else if (m_sheet.isVisible() &&
                   ((watched == m_owner && (type == QEvent::Move || type == QEvent::Resize)) ||
                    (watched == &m_sheet && type == QEvent::Resize))) {
            placeInWindow(m_sheet);
        }
        return false;
    }

private:
    void follow(QWidget *owner)
    {
        if (m_owner == owner)
            return;
        if (m_owner)
            m_owner->removeEventFilter(this);
        m_owner = owner;
        if (m_owner)
            m_owner->installEventFilter(this);
    }

    QDialog &m_sheet;
    QPointer<QWidget> m_owner;
};

} // namespace

void makeSheet(QDialog &sheet)
{
    sheet.setWindowFlag(Qt::FramelessWindowHint);
    new Placer(sheet);
}

} // namespace SheetPlacement
