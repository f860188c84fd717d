#include "Meetings/Calendar/CallLinkDetector.h"

#include <QStringList>

#include <vector>

namespace CallLinkDetector {

namespace {

// A host belongs to a service by domain or by label; `pathContains` is then a further condition,
// not another way in.
struct Service
{
    QString app;
    QStringList domains;
    // Compared with whole labels, so "jitsi" matches as one part of a host but "jitsi2" does not.
    std::optional<QString> hostLabel;
    std::optional<QString> pathContains;
};

const std::vector<Service> &services()
{
    // Built once on first use; C++ makes the initialization of a local static thread-safe, which
    // callers on different threads need.
    static const std::vector<Service> table{
        {QStringLiteral("Meet"), {QStringLiteral("meet.google.com")}, {}, {}},
        {QStringLiteral("Zoom"), {QStringLiteral("zoom.us"), QStringLiteral("zoom.com")}, {}, {}},
        {QStringLiteral("Teams"),
         {QStringLiteral("teams.microsoft.com"), QStringLiteral("teams.live.com")},
         {},
         {}},
        {QStringLiteral("Webex"), {QStringLiteral("webex.com")}, {}, {}},
        {QStringLiteral("Whereby"), {QStringLiteral("whereby.com")}, {}, {}},
        {QStringLiteral("Jitsi"), {QStringLiteral("meet.jit.si")}, QStringLiteral("jitsi"), {}},
        {QStringLiteral("Discord"),
         {QStringLiteral("discord.gg"), QStringLiteral("discord.com")},
         {},
         {}},
        {QStringLiteral("Slack"), {QStringLiteral("slack.com")}, {}, QStringLiteral("/huddle")},
        {QStringLiteral("FaceTime"), {QStringLiteral("facetime.apple.com")}, {}, {}},
    };
    return table;
}

bool isLetter(QChar c)
{
    // ASCII only, so an accented letter ends a chain.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isLabelChar(QChar c)
{
    return isLetter(c) || isDigit(c) || c == u'-';
}

bool endsPath(QChar c)
{
    // Commas and full stops are not listed, so punctuation right after a link stays in its path.
    return c.isSpace() || c == u'<' || c == u'>' || c == u'"' || c == u'\'' || c == u')' ||
           c == u']';
}

} // namespace

// A host is a chain of labels joined by single dots, taken up to its last
// dot that is followed by two letters, plus the letters after that dot. No
// start inside a chain can do better than the chain's first character, so
// each chain is read once.
QList<Link> links(const QString &text)
{
    QList<Link> found;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        if (!isLabelChar(text.at(pos))) {
            ++pos;
            continue;
        }
        const qsizetype chainStart = pos;
        qsizetype lastGoodDot = -1;
        qsizetype j = pos;
        while (j < n) {
            const QChar c = text.at(j);
            if (isLabelChar(c)) {
                ++j;
            } else if (c == u'.' && j + 1 < n && isLabelChar(text.at(j + 1))) {
                // The chain may run on past the last usable dot: in "a.com.1" the second dot is
                // followed by a digit, so the host is "a.com".
                if (j + 2 < n && isLetter(text.at(j + 1)) && isLetter(text.at(j + 2)))
                    lastGoodDot = j;
                ++j;
            } else {
                break;
            }
        }
        if (lastGoodDot < 0) {
            // Jumps over the whole chain; resuming at its second character would read long dotless
            // runs again and again.
            pos = j;
            continue;
        }
        qsizetype end = lastGoodDot + 1;
        // Letters only, so the last label ends at a digit or hyphen: "zoom.us2" yields "zoom.us".
        while (end < n && isLetter(text.at(end)))
            ++end;
        const QString host = text.mid(chainStart, end - chainStart);
        // A colon counts as a port only when a digit follows; the port is stepped over and not
        // stored in the link.
        if (end + 1 < n && text.at(end) == u':' && isDigit(text.at(end + 1))) {
            ++end;
            while (end < n && isDigit(text.at(end)))
                ++end;
        }
        QString path;
        if (end < n && text.at(end) == u'/') {
            const qsizetype pathStart = end;
            ++end;
            while (end < n && !endsPath(text.at(end)))
                ++end;
            path = text.mid(pathStart, end - pathStart);
        }
        found.append({host, path});
        pos = end;
    }
    return found;
}

std::optional<QString> app(const QString &host, const QString &path)
{
    const QStringList labels = host.split(u'.', Qt::SkipEmptyParts);
    for (const Service &service : services()) {
        bool belongs = false;
        for (const QString &domain : service.domains) {
            // The added dot demands a label boundary: "eu.zoom.us" belongs to "zoom.us",
            // "notzoom.us" does not.
            if (host == domain || host.endsWith(u'.' + domain)) {
                belongs = true;
                break;
            }
        }
        if (!belongs && service.hostLabel)
            belongs = labels.contains(*service.hostLabel);
        if (!belongs)
            continue;
        // A Slack link without "/huddle" is passed over here and ends up as no service.
        if (service.pathContains && !path.contains(*service.pathContains))
            continue;
        return service.app;
    }
    return std::nullopt;
}

std::optional<QString> app(const std::optional<QUrl> &url, const std::optional<QString> &location,
                           const std::optional<QString> &notes)
{
    QStringList texts;
    // The encoded form has no raw spaces, which would cut the path short in links().
    if (url && !url->isEmpty())
        texts.append(url->toString(QUrl::FullyEncoded));
    for (const std::optional<QString> &text : {location, notes}) {
        if (text && !text->isEmpty())
            texts.append(*text);
    }
    for (const QString &text : std::as_const(texts)) {
        for (const Link &link : links(text)) {
            // The table is in lower case and the comparisons are case-sensitive, so both parts are
            // lowered first.
            if (const std::optional<QString> service =
                    app(link.host.toLower(), link.path.toLower()))
                return service;
        }
    }
    return std::nullopt;
}

} // namespace CallLinkDetector
