#pragma once

#include <QString>

class QWidget;

// The stock pieces Qt draws inside the kit's windows, in the kit's colours:
// thin scroll bars on a clear track and dark pop-up menus, instead of the
// desktop style's grey bars and white menus. Only those pieces take the
// rules: a style sheet over the whole window would also reset the pages'
// own palettes.
namespace GlassChrome {

// The scroll bar's thickness.
constexpr int scrollBarWidth = 8;

QString scrollBarSheet();
QString menuSheet();
// Every scroll bar and menu `window` holds, now or later, takes the rules.
void apply(QWidget &window);

} // namespace GlassChrome
