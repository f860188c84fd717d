#pragma once

class QDialog;

// A dialog shown as a sheet (frameless, from its construction: a shown
// window that changes its flags hides): inside the window it belongs to, as
// large as it asks up to that window's size less a margin, centred on it.
namespace SheetPlacement {

constexpr int margin = 16;

// Call before showing: the window may have moved or changed size since.
void placeInWindow(QDialog &sheet);

} // namespace SheetPlacement
