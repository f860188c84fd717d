#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// The save dialog of exports, opened without a modal loop.
namespace SavePanel {

// The chosen file, or nothing when the user cancels. Creating folders is
// allowed and the extension is shown.
QCoro::Task<std::optional<QString>> chooseCSVFile(QString proposedName, QWidget *parent = nullptr);

} // namespace SavePanel
