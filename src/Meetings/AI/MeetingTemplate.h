#pragma once

#include <QList>
#include <QString>

// A kind of AI meeting notes. Only the identity travels: the relay holds
// the instructions of each template and picks them by `id`.
struct MeetingTemplate
{
    QString id;
    QString name;
    // Lower-case, without diacritics; a keyword not ending in a digit also
    // matches as the start of a longer word.
    QList<QString> keywords;

    bool operator==(const MeetingTemplate &) const = default;
};
