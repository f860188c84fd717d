#pragma once

class QDialog;

// A dialog shown as a sheet: frameless, inside the window it belongs to, as
// large as it asks up to that window's size less a margin, centred on it.
namespace SheetPlacement {

constexpr int margin = 16;

// Makes `sheet` frameless and places it each time it is shown, as the
// window may have moved or changed size since. Call while constructing it:
// a shown window that changes its flags hides.
void makeSheet(QDialog &sheet);

} // namespace SheetPlacement
