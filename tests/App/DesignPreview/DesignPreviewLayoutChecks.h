#pragma once

// The layout check read off a rendering of the design preview, shared by the
// offscreen tests and their X11 twin, which renders the same rows on the
// tests' X server.

#include "DesignPreviewShots.h"

#include <QString>

namespace DesignPreviewLayoutChecks {

// Renders `shot` at `size` in `language` on `platform`, fails on each fault
// the layout check found and gives back what it read.
DesignPreviewShots::LayoutRead
expectNoFaults(const DesignPreviewShots::Shot &shot, const char *language, const QString &size,
               const QString &platform = QStringLiteral("offscreen"));

// The rows of the selected shots that open a menu or a sheet, or whose page
// or card fills its view: at 920x640 and 1280x860, in Polish and English, on
// `platform`, nothing cut, every popup by its control and inside its window,
// the editor sheet's prompt in view, and no empty band taller than the
// check's limit under what the screen shows last.
void expectPlacedAndFilled(const QString &platform);

} // namespace DesignPreviewLayoutChecks
