#pragma once

// The surface a backdrop is painted behind; it sets how strong the scrim is.
enum class WindowBackdropRole { window, onboarding, sheet };
