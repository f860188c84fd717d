/*
 * Checks how a call service is named from an event's URL, location and notes, and how links are
 * cut out of free text. A table covers the naming, where unknown links are passed over until a
 * known one turns up. The link reader is held against a regular expression on many short random
 * texts, and a very long text checks that it copes with input on which that expression is slow.
 */
#include "Meetings/Calendar/CallLinkDetector.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A null text means the field was not given, while "" is a field that is present but empty.
struct LinkCase
{
    const char *name;
    const char *url;
    const char *location;
    const char *notes;
    // Empty: no service.
    const char *expected;
};

// Keeps null and "" apart, so both reach the detector as different input.
std::optional<QString> optionalText(const char *text)
{
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

TEST(CallLinkDetector, RecognisesTheServiceOfTheFirstKnownLink)
{
    const QList<LinkCase> cases{
        {"regional subdomain in the URL", "https://us02web.zoom.us/j/8112345678?pwd=x", nullptr,
         nullptr, "Zoom"},
        {"no scheme in the location", nullptr, "us02web.zoom.us/j/8112345678", nullptr, "Zoom"},
        {"upper-case host", nullptr, "Join: HTTPS://MEET.GOOGLE.COM/abc-defg-hij", nullptr, "Meet"},
        {"not at a label boundary", nullptr, "https://myzoom.us/j/1 https://x1zoom.us/j/2", nullptr,
         ""},
        {"slack huddle", nullptr, nullptr, "https://app.slack.com/huddle/T1/C2", "Slack"},
        {"slack channel, then teams", nullptr, nullptr,
         "https://acme.slack.com/archives/C2 then https://teams.microsoft.com/l/meetup-join/1",
         "Teams"},
        {"slack channel alone", nullptr, nullptr, "https://acme.slack.com/archives/C2", ""},
        {"self-hosted jitsi", nullptr, "https://jitsi.example.org/Standup", nullptr, "Jitsi"},
        {"jitsi only inside a label", nullptr,
         "https://myjitsi.example.org/a https://jitsis.example.org/b", nullptr, ""},
        {"public jitsi", nullptr, "meet.jit.si/Planning", nullptr, "Jitsi"},
        {"unrelated URL, teams in the notes", "https://example.com/agenda", nullptr,
         "Dial in: https://teams.live.com/meet/123", "Teams"},
        {"first link of a text wins", nullptr, nullptr,
         "https://whereby.com/room and https://zoom.us/j/1", "Whereby"},
        {"link in angle brackets", nullptr, nullptr, "<https://discord.gg/abc>", "Discord"},
        {"path ends at a closing bracket", nullptr, nullptr,
         "(see https://slack.com/x)/huddle and [https://slack.com/y]/huddle", ""},
        {"facetime", nullptr, nullptr, "https://facetime.apple.com/join#v=1", "FaceTime"},
        {"webex with a port", nullptr, "acme.webex.com:443/meet/jan", nullptr, "Webex"},
        {"nothing given", nullptr, nullptr, nullptr, ""},
        {"empty texts", "", "", "", ""},
    };
    for (const LinkCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QUrl> url;
        if (c.url)
            url = QUrl(QString::fromUtf8(c.url));
        const std::optional<QString> found =
            CallLinkDetector::app(url, optionalText(c.location), optionalText(c.notes));
        // The streamed value is evaluated only when the expectation fails, so an empty optional is
        // not read here.
        if (QByteArray(c.expected).isEmpty())
            EXPECT_FALSE(found.has_value()) << found->toStdString();
        else
            EXPECT_EQ(found, QString::fromUtf8(c.expected));
    }
}

// The result holds host and path without the scheme, and the closing quote or bracket belongs to
// neither.
TEST(CallLinkDetector, ALinkEndsBeforeQuotesAndBrackets)
{
    EXPECT_EQ(
        CallLinkDetector::links(QStringLiteral("\"https://zoom.us/j/1\" <zoom.com/a> 'x.io/b'")),
        (QList<CallLinkDetector::Link>{{QStringLiteral("zoom.us"), QStringLiteral("/j/1")},
                                       {QStringLiteral("zoom.com"), QStringLiteral("/a")},
                                       {QStringLiteral("x.io"), QStringLiteral("/b")}}));
}

// The link expression as a regular expression: the one-pass reader must
// find exactly what it finds.
QList<CallLinkDetector::Link> byExpression(const QString &text)
{
    // Group 1 is the host and group 2 the path; scheme and port are matched but not kept, so
    // "zoom.us:443/a" gives "zoom.us" and "/a". The last label needs two letters: "x.io" is a
    // host, "x.i" is not. Being static, the pattern is built once for all rounds.
    static const QRegularExpression pattern(
        QStringLiteral(R"((?:https?://)?((?:[a-z0-9-]+\.)+[a-z]{2,})(?::\d+)?(/[^\s<>"')\]]*)?)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<CallLinkDetector::Link> found;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        found.append({match.captured(1), match.captured(2)});
    }
    return found;
}

TEST(CallLinkDetector, FindsWhatTheLinkExpressionFinds)
{
    // Few characters, mostly those that begin, join or end a link, so that short texts often come
    // close to being one.
    const QString alphabet = QStringLiteral("abZ9-.:/ htps<)_'\"1.");
    // The fixed seed gives the same texts on each run, so a mismatch can be repeated.
    QRandomGenerator random(2026);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // The upper bound is exclusive: 1 to 15 characters.
        const int length = int(random.bounded(1, 16));
        for (int i = 0; i < length; ++i)
            text.append(alphabet.at(random.bounded(alphabet.size())));
        SCOPED_TRACE(text.toStdString());
        ASSERT_EQ(CallLinkDetector::links(text), byExpression(text));
    }
}

TEST(CallLinkDetector, FindsTheLinkAfterLongHostileNotes)
{
    // "a." 40,000 times: seconds of backtracking for a regular expression
    // (bench_call_links measures it).
    const QString notes =
        QStringLiteral("a.").repeated(40000) + QStringLiteral(" https://zoom.us/j/1");
    EXPECT_EQ(CallLinkDetector::app(std::nullopt, std::nullopt, notes), QStringLiteral("Zoom"));
    // Each label of this text is a single letter, so no ending of two letters ever completes a
    // host.
    EXPECT_EQ(CallLinkDetector::links(QStringLiteral("a.").repeated(40000)).size(), 0);
}

} // namespace
