/*
 * Turns layout readings of rendered shots into test failures. expectNoFaults takes one reading,
 * excuses the single kind of fault that scrolling explains, and hands the reading back, so
 * expectPlacedAndFilled can go on to measure the empty bands without rendering again. The failures
 * are non-fatal, so one bad mix of shot, size and language does not hide the others.
 */
#include "DesignPreviewLayoutChecks.h"

#include "App/DesignPreview/DesignPreviewLayout.h"

#include <gtest/gtest.h>

namespace DesignPreviewLayoutChecks {

using DesignPreviewShots::LayoutRead;
using DesignPreviewShots::Shot;

LayoutRead expectNoFaults(const Shot &shot, const char *language, const QString &size,
                          const QString &platform)
{
    const LayoutRead read = DesignPreviewShots::readLayout(shot, language, size, platform);
    // A view the user scrolled may stop anywhere.
    const bool scrolled = shot.variables().contains(QStringLiteral("VELMORA_PREVIEW_SCROLL"));
    for (const QString &fault : read.faults) {
        if (!(scrolled && fault.startsWith(QLatin1String("cut at the top"))))
            ADD_FAILURE() << fault.toStdString();
    }
    // A screen that showed nothing would have no faults either and would pass unseen.
    EXPECT_GT(read.shown, 0) << "the screen was not looked at";
    return read;
}

void expectPlacedAndFilled(const QString &platform)
{
    // Rows that open a popup or a sheet, and rows whose screen fills its view.
    static const QStringList placed{"modele-tryb-edytor", "modele-tryb-nowy", "spotkania-eksport",
                                    "ustawienia-wykluczone-wybor"};
    static const QStringList filled{"pulpit", "ustawienia-spotkania-dzwiek-blad",
                                    "ustawienia-spotkania-mcp"};
    for (const Shot &shot : DesignPreviewShots::selected()) {
        // Rows in `placed` get the fault check alone; rows in `filled` have their bands measured
        // as well.
        const bool fills = filled.contains(shot.name);
        if (!fills && !placed.contains(shot.name))
            continue;
        for (const QString &size : {QStringLiteral("920x640"), QStringLiteral("1280x860")}) {
            for (const char *language : {"pl", "en"}) {
                SCOPED_TRACE(shot.name.toStdString() + " " + size.toStdString() + " " + language +
                             " " + platform.toStdString());
                const LayoutRead read = expectNoFaults(shot, language, size, platform);
                if (!fills)
                    continue;
                // With no band measured the loop below would have nothing to check and would pass.
                EXPECT_FALSE(read.below.isEmpty()) << "no band under the screen measured";
                for (const DesignPreviewShots::LayoutRead::Band &band : read.below)
                    EXPECT_LE(band.height, DesignPreviewLayout::emptyBandLimit)
                        << "an empty band of " << band.height << " px of " << band.of << " under "
                        << band.under.toStdString();
            }
        }
    }
}

} // namespace DesignPreviewLayoutChecks
