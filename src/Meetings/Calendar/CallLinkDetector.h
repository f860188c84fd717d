#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Which call service a calendar event will use, from the web links in its
// URL, location and notes. Stateless; any thread.
namespace CallLinkDetector {

// One web link found in text: its host and its path (empty when none), as
// written.
struct Link
{
    QString host;
    QString path;
    bool operator==(const Link &) const = default;
};

// The name of the first recognised service ("Zoom", "Teams", ...), or nothing.
std::optional<QString> app(const std::optional<QUrl> &url, const std::optional<QString> &location,
                           const std::optional<QString> &notes);

// The service of one link, host and path lower-cased.
std::optional<QString> app(const QString &host, const QString &path);

// Every web link of the text, in order: an optional http(s) scheme, a host
// of dot-separated labels ending in a label of two or more letters, an
// optional port and an optional path up to white space, angle brackets,
// quotes or a closing bracket. One pass over the text: invitation text
// others wrote can be long and built to make a backtracking search slow.
QList<Link> links(const QString &text);

} // namespace CallLinkDetector
