#include "UI/Glass/GlassBandedFill.h"
#include "UI/Glass/GlassShape.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

const QColor panelTint(30, 34, 48, 150);

QImage canvas(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage painted(const QSize &size, double scale, const std::function<void(QPainter &)> &paint)
{
    QImage image = canvas(size);
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return image;
}

// The largest difference of any channel of any pixel.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *left = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *right = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(left[x]) - qRed(right[x])),
                                std::abs(qGreen(left[x]) - qGreen(right[x])),
                                std::abs(qBlue(left[x]) - qBlue(right[x])),
                                std::abs(qAlpha(left[x]) - qAlpha(right[x]))});
        }
    }
    return largest;
}

struct ShapeCase
{
    const char *name;
    GlassShape shape;
    QRectF rect;
    double scale;
};

// In bands, the fill is the one fill it replaces: no seam where bands or
// pieces meet, the corners as round, nothing outside.
TEST(GlassBandedFill, PaintsWhatOneFillPaints)
{
    const ShapeCase cases[] = {
        {"tall panel", GlassShape::roundedRectangle(20), QRectF(3, 5, 400, 900), 1.0},
        {"tall panel at 1.25", GlassShape::roundedRectangle(20), QRectF(3, 5, 400, 900), 1.25},
        {"tall panel at 2", GlassShape::roundedRectangle(14), QRectF(0, 0, 300, 700), 2.0},
        {"short card", GlassShape::roundedRectangle(12), QRectF(10, 10, 500, 40), 1.0},
        {"square corners", GlassShape::roundedRectangle(0), QRectF(0, 0, 200, 400), 1.0},
        {"upright capsule", GlassShape::capsule(), QRectF(2, 2, 10, 500), 1.0},
        {"lying capsule", GlassShape::capsule(), QRectF(2, 2, 500, 30), 1.5},
        {"circle", GlassShape::circle(), QRectF(4, 4, 300, 300), 1.0},
    };
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QSize size(int(std::ceil((c.rect.right() + 8) * c.scale)),
                         int(std::ceil((c.rect.bottom() + 8) * c.scale)));
        const QImage once = painted(size, c.scale, [&c](QPainter &painter) {
            painter.fillPath(c.shape.path(c.rect), panelTint);
        });
        const QImage banded = painted(size, c.scale, [&c](QPainter &painter) {
            GlassBandedFill::fillShape(painter, c.rect, c.shape, panelTint);
        });
        EXPECT_LE(largestDifference(once, banded), 2);
    }
}

// Only the part the painter's clip reaches is filled, and filled as a whole
// fill would be there.
TEST(GlassBandedFill, FillsWithinTheClip)
{
    const GlassShape shape = GlassShape::roundedRectangle(20);
    const QRectF rect(0, 0, 300, 2000);
    const QRect shown(0, 1500, 300, 300);
    const QImage once = painted(QSize(300, 2000), 1.0, [&](QPainter &painter) {
        painter.setClipRect(shown);
        painter.fillPath(shape.path(rect), panelTint);
    });
    const QImage banded = painted(QSize(300, 2000), 1.0, [&](QPainter &painter) {
        painter.setClipRect(shown);
        GlassBandedFill::fillShape(painter, rect, shape, panelTint);
    });
    EXPECT_LE(largestDifference(once, banded), 2);
    EXPECT_EQ(banded.pixel(150, 1000), 0u);
    EXPECT_NE(banded.pixel(150, 1600), 0u);
}

// With every thread of Qt's pool taken, a tall translucent panel is still
// filled: the painting thread does every band itself instead of waiting
// for the pool.
TEST(GlassBandedFill, NeedsNoThreadOfQtsPool)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    QSemaphore held;
    QSemaphore release;
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i) {
        pool->start([&held, &release] {
            held.release();
            release.acquire();
        });
    }
    held.acquire(threads);
    // Should the fill wait for the pool after all, the pool is let go in
    // the end and the test fails instead of hanging.
    std::atomic<bool> filled = false;
    std::atomic<bool> letGo = false;
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !filled; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!filled) {
            letGo = true;
            release.release(threads);
        }
    });
    QImage image = canvas(QSize(800, 1600));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        GlassBandedFill::fillShape(painter, QRectF(0, 0, 800, 1600),
                                   GlassShape::roundedRectangle(24), panelTint);
    }
    filled = true;
    watchdog.join();
    if (!letGo)
        release.release(threads);
    pool->waitForDone();
    EXPECT_FALSE(letGo);
    EXPECT_EQ(QColor::fromRgba(image.pixel(400, 800)).alpha(), panelTint.alpha());
}

} // namespace
