#pragma once

#include <QString>
#include <QStringList>

// A failure's text kept in the store: the catalogue's context and source
// text with its arguments, put into words when it is shown, so that it
// reads in the language of the screen rather than the one it was written
// in. A text stored before (words already) is shown as it is.
namespace StoredMessage {

// A catalogue text and what fills it.
struct Source
{
    const char *context = "";
    const char *text = ""; // empty: nothing to say
    QStringList arguments;

    bool isEmpty() const { return !text || !*text; }
};

QString encode(const char *context, const char *source, const QStringList &arguments = {});
QString encode(const Source &source);
// The source in the running language with its arguments: "%1"… in turn,
// else the source's "%d", "%lld" or "%@" in turn; an argument left without
// a place follows the text (the texts ending in ": " take their detail so).
QString words(const char *context, const char *source, const QStringList &arguments = {});
QString words(const Source &source);
// The text for the screen: an encoded message in the running language,
// anything else unchanged.
QString text(const QString &stored);
bool isEncoded(const QString &stored);

} // namespace StoredMessage
