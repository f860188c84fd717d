#pragma once

// Presents the kit's custom-drawn controls to assistive technologies as the
// matching standard controls (a switch as a check box, the slider as a
// slider with a value). Installed once, on the first such control.
namespace GlassAccessibility {
void install();
}
