#pragma once

// A panel the settings page scrolls to when asked.
enum class SettingsAnchor { account };
