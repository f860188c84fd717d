#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DesignPreviewRunner;

// The staging steps of the design preview, named by
// VELMORA_PREVIEW_STATE: each puts the built target into one state (keys
// typed, a page selected, a banner raised) before the picture is taken.
namespace DesignPreviewStates {

using Step = std::function<void(DesignPreviewRunner &)>;

// The step of that name, or nothing.
std::optional<Step> find(const QString &name);
QStringList names();

} // namespace DesignPreviewStates
