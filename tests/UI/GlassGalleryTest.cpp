#include "UI/Glass/GlassGallery.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassSecureField.h"
#include "UI/Glass/GlassSegmentedPicker.h"
#include "UI/Glass/GlassSwitchStyle.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Glass/GlassToggleRow.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

int distance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

QColor over(const QColor &base, const QColor &white, double alpha)
{
    auto mix = [alpha](int b, int w) { return int(std::lround(b * (1 - alpha) + w * alpha)); };
    return QColor(mix(base.red(), white.red()), mix(base.green(), white.green()),
                  mix(base.blue(), white.blue()));
}

class GalleryWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(1040, 780);
        environment = GlassEnvironment::install(&window);
        gallery = new GlassGallery(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(gallery);
        window.show();
        layout->activate();
        QCoreApplication::processEvents();
    }

    QImage shot() { return window.grab().toImage(); }
    QPoint at(QWidget *widget, QPoint local) { return widget->mapTo(&window, local); }

    QWidget window;
    GlassEnvironment *environment = nullptr;
    GlassGallery *gallery = nullptr;
};

TEST_F(GalleryWindow, WritesOnePngPerSectionAtBothSettings)
{
    const QString directory = qEnvironmentVariableIsSet("VELMORA_GALLERY_SHOTS")
                                  ? qEnvironmentVariable("VELMORA_GALLERY_SHOTS")
                                  : QString();
    TestSupport::ScratchDir scratch;
    const QDir out(directory.isEmpty() ? scratch.path() : directory);
    QDir().mkpath(out.path());
    const auto sections = gallery->sections();
    ASSERT_EQ(sections.keys(), (QStringList{"controls", "fields", "mockup", "tiles"}));
    for (const bool reduce : {false, true}) {
        environment->overrideReduceTransparency(reduce);
        for (auto it = sections.begin(); it != sections.end(); ++it) {
            const QString file = out.filePath(it.key() + (reduce ? "-solid.png" : ".png"));
            const QRect area(it.value()->mapTo(&window, QPoint(0, 0)), it.value()->size());
            ASSERT_TRUE(window.grab(area).save(file)) << qPrintable(file);
            EXPECT_EQ(QImage(file).size(), area.size());
        }
    }
    EXPECT_EQ(sections["mockup"]->width(), 440);
    EXPECT_GT(sections["controls"]->width(), 440) << "the right column takes the rest";
}

TEST_F(GalleryWindow, KeyPixelsOfPanelTrackRimAndSelectedSegment)
{
    environment->overrideReduceTransparency(true);
    QCoreApplication::processEvents();
    QImage image = shot();

    // A panel's fill, in its padding beside the name field.
    QWidget *fields = gallery->sections()["fields"];
    const QPoint panelPoint = at(fields, QPoint(10, gallery->nameField()->geometry().center().y()));
    EXPECT_LE(distance(image.pixelColor(panelPoint), GlassColor::solidPanel), 2);

    // The track's rim: brightest at the bottom edge, the plain track inside.
    GlassSegmentedPicker *mode = gallery->modePicker();
    const QRectF second = mode->segmentRects()[1];
    const int x = int(second.center().x());
    const QColor rimEdge = image.pixelColor(at(mode, QPoint(x, mode->height() - 1)));
    const QColor inside = image.pixelColor(at(mode, QPoint(x, 5)));
    EXPECT_LE(distance(inside, GlassColor::solidCard), 2);
    EXPECT_LE(distance(rimEdge, over(GlassColor::solidCard, Qt::white, 0.256)), 14);

    // The selected segment carries the pill: white at 0.24 over the track.
    GlassSegmentedPicker *range = gallery->rangePicker();
    const QRectF pill = *range->pillRect();
    const QColor pillColour =
        image.pixelColor(at(range, QPoint(int(pill.left()) + 5, int(pill.center().y()))));
    EXPECT_LE(distance(pillColour, over(GlassColor::solidCard, Qt::white, 0.24)), 6);

    // The translucent look differs at the same points and keeps the relations.
    environment->overrideReduceTransparency(false);
    QCoreApplication::processEvents();
    image = shot();
    EXPECT_GT(distance(image.pixelColor(panelPoint), GlassColor::solidPanel), 2);
    EXPECT_GT(image.pixelColor(at(mode, QPoint(x, mode->height() - 1))).lightness(),
              image.pixelColor(at(mode, QPoint(x, 5))).lightness() + 10);
    const QRectF unselected = range->segmentRects()[0];
    EXPECT_GT(image.pixelColor(at(range, QPoint(int(pill.left()) + 5, int(pill.center().y()))))
                  .lightness(),
              image.pixelColor(
                       at(range, QPoint(int(unselected.left()) + 5, int(unselected.center().y()))))
                      .lightness() +
                  15);
}

TEST_F(GalleryWindow, InitialStateAndWhatReactsToInput)
{
    EXPECT_TRUE(gallery->autoCopyRow()->isOn());
    EXPECT_TRUE(gallery->saveAfterRow()->isOn());
    EXPECT_EQ(gallery->rangePicker()->selectedIndex(), 1);
    EXPECT_EQ(gallery->modePicker()->selection(), QVariant(0));
    EXPECT_EQ(gallery->nameField()->text(), QStringLiteral("Velmora"));
    EXPECT_EQ(gallery->keyField()->text(), GlassGallery::sampleKey);
    EXPECT_EQ(GlassGallery::sampleKey.size(), 23);
    EXPECT_TRUE(GlassGallery::sampleKey.startsWith(QStringLiteral("przykladowy")))
        << "an obviously fake placeholder";
    EXPECT_EQ(gallery->keyField()->entry()->echoMode(), QLineEdit::Password);

    QTest::mouseClick(gallery->autoCopyRow()->toggle(), Qt::LeftButton, {},
                      gallery->autoCopyRow()->toggle()->rect().center());
    EXPECT_FALSE(gallery->autoCopyRow()->isOn());
    EXPECT_TRUE(gallery->saveAfterRow()->isOn()) << "only that toggle changes";
}

} // namespace
