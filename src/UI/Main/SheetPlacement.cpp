#include "UI/Main/SheetPlacement.h"

#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassTokens.h"

#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace SheetPlacement {

namespace {

QWidget *ownerOf(const QDialog &sheet)
{
    return sheet.parentWidget() ? sheet.parentWidget()->window() : nullptr;
}

const GlassShape sheetShape = GlassShape::roundedRectangle(cornerRadius);

// The window under an open sheet, dimmed: it waits for the sheet's answer.
class Scrim : public QWidget
{
public:
    explicit Scrim(QWidget &window)
        : QWidget(&window)
    {
        setObjectName(QLatin1String(scrimName));
        setGeometry(window.rect());
        raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QColor::fromRgbF(0, 0, 0, scrimOpacity));
    }
};

// The sheet's rim, over everything the sheet holds.
class Rim : public QWidget
{
public:
    explicit Rim(QDialog &sheet)
        : QWidget(&sheet)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(sheet.rect());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        GlassSurface::paintRim(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), sheetShape,
                               GlassColor::rim(0.22, 0.08));
    }
};

// The sheet's corners rounded as the kit's surfaces are.
void shape(QDialog &sheet, Rim &rim)
{
    const QPainterPath outline = sheetShape.path(QRectF(sheet.rect()));
    sheet.setMask(QRegion(outline.toFillPolygon().toPolygon()));
    rim.setGeometry(sheet.rect());
    rim.raise();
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
        , m_rim(new Rim(sheet))
    {
        sheet.installEventFilter(this);
    }
    ~Placer() override { delete m_scrim; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched == &m_sheet && type == QEvent::Show) {
            follow(ownerOf(m_sheet));
            placeInWindow(m_sheet);
            shape(m_sheet, *m_rim);
        } else if (watched == &m_sheet && type == QEvent::Hide) {
            follow(nullptr);
        } else if (m_sheet.isVisible() &&
                   ((watched == m_owner && (type == QEvent::Move || type == QEvent::Resize)) ||
                    (watched == &m_sheet && type == QEvent::Resize))) {
            placeInWindow(m_sheet);
            shape(m_sheet, *m_rim);
            if (m_scrim && m_owner)
                m_scrim->setGeometry(m_owner->rect());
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
        delete m_scrim;
        m_owner = owner;
        if (m_owner) {
            m_owner->installEventFilter(this);
            m_scrim = new Scrim(*m_owner);
        }
    }

    QDialog &m_sheet;
    Rim *m_rim;
    QPointer<QWidget> m_owner;
    QPointer<Scrim> m_scrim;
};

} // namespace

void makeSheet(QDialog &sheet)
{
    sheet.setWindowFlag(Qt::FramelessWindowHint);
    new Placer(sheet);
}

} // namespace SheetPlacement
