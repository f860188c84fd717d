#pragma once

#include <QString>

// The installation's device id: made once, kept in "device.json" in the data
// folder, loaded once at start-up and stamped on every stored change.
namespace DeviceIdentity {

// Reads the id from `folder`/device.json, or makes a new one and writes it
// there when the file is absent, unreadable or invalid. Never throws.
QString load(const QString &folder);

// The loaded id; empty until load() has run.
QString current();

} // namespace DeviceIdentity
