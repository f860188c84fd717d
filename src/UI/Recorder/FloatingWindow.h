#pragma once

#include <QString>
#include <QWidget>

#include <memory>

// The small windows of the recorder and the toasts: frameless, above other
// windows, and never taking the focus, so a paste still lands where the user
// was typing.
namespace FloatingWindow {

std::unique_ptr<QWidget> make(const QString &objectName);
// Centred across the primary screen, `topMargin` below its usable top.
void placeAtTopCentre(QWidget &window, int topMargin);

} // namespace FloatingWindow
