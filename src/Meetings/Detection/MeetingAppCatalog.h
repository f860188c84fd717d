#pragma once

#include "Meetings/Detection/MeetingApp.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The fixed table of known call applications and browsers. Each row names
// the application by the identifiers of every platform it runs on: bundle
// identifiers, and on Linux the executable names, desktop-entry ids and
// Flatpak ids the application identity gives. Pure; any thread.
namespace MeetingAppCatalog {

struct Entry
{
    // The application's own identifiers, lower-cased.
    QStringList mainIDs;
    // mainIDs, then the identifiers of known helper processes.
    QStringList prefixes;
    MeetingApp app;
    // Browsers only: the identifier of the application whose windows hold
    // the tabs, as written in the table.
    std::optional<QString> windowOwner;
};

const std::vector<Entry> &entries();

// The first row whose identifier equals `bundleID` or is followed in it by
// a dot (a helper process), ignoring case.
const Entry *entry(const QString &bundleID);
// `bundleID` is one of the applications themselves, never a helper.
bool isMainApp(const QString &bundleID);
// The title names a call service ("Meet", "Teams", ...), ignoring case.
bool isCallTitle(const QString &title);

} // namespace MeetingAppCatalog
