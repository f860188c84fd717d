#pragma once

class QDialog;

// A dialog shown as a sheet: frameless, with the kit's rounded corners and
// rim, inside the window it belongs to, as large as it asks up to that
// window's size less a margin, centred on it, the window dimmed under it
// while it shows.
namespace SheetPlacement {

constexpr int margin = 16;
constexpr double cornerRadius = 18;
constexpr double scrimOpacity = 0.35;
// The object name of the dimming over a window with a sheet open.
constexpr char scrimName[] = "sheetScrim";

// Makes `sheet` frameless and places it each time it is shown, as the
// window may have moved or changed size since. Call while constructing it:
// a shown window that changes its flags hides.
void makeSheet(QDialog &sheet);

} // namespace SheetPlacement
