#pragma once

#include "Meetings/Detection/MeetingApp.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

// What one poll of the call scan found.
struct CallScan
{
    // The call applications in a call, each once, in process-list order.
    QList<MeetingApp> apps;
    // Browsers kept in `apps` only because they were already in a call,
    // though none of their windows shows one now.
    QSet<QString> browsersWithoutCallWindow;
    // Per app of `apps`, the processes of the application itself (never a
    // helper) seen using input: the detector watches them to learn that the
    // application quit, which Linux does not announce.
    QMap<QString, QSet<qint64>> mainProcesses;

    bool operator==(const CallScan &) const = default;
};
