/*
 * Turns inline Markdown into a flat list of formatted runs, and such a list into plain text or
 * HTML. Parser::run() scans from left to right, gathers ordinary characters in a buffer and
 * flushes it before each styled piece, so the runs keep the source order. Emphasis and link labels
 * are parsed by recursion with the style gathered so far, and markers that find no partner stay as
 * literal text. isOpenable() decides which targets become anchors.
 */
#include "UI/Meetings/InlineMarkdown.h"

#include <QFont>

namespace InlineMarkdown {
namespace {

// The emphasis in force at one nesting level. It is copied on the way down, so an inner span can
// add to it without changing the text that follows the span.
struct Style
{
    bool bold = false;
    bool italic = false;
    bool strike = false;
};

// Sets only the properties that are on. Equal styles thus give equal formats, which append()
// relies on to join neighbouring runs.
QTextCharFormat formatOf(const Style &style)
{
    QTextCharFormat format;
    if (style.bold)
        format.setFontWeight(QFont::Bold);
    if (style.italic)
        format.setFontItalic(true);
    if (style.strike)
        format.setFontStrikeOut(true);
    return format;
}

bool isPunctuation(QChar c)
{
    return c.isPunct() || c.isSymbol();
}

class Parser
{
public:
    explicit Parser(QList<Run> &out)
        : m_out(out)
    {}

    void run(const QString &text, Style style)
    {
        QString pending;
        auto flush = [&] {
            if (!pending.isEmpty())
                append(pending, formatOf(style));
            pending.clear();
        };
        qsizetype i = 0;
        const qsizetype n = text.size();
        while (i < n) {
            const QChar c = text.at(i);
            // An escaped marker goes into the buffer without being looked at again, so \*a* comes
            // out as *a*. A backslash at the end or before a letter is kept.
            if (c == u'\\' && i + 1 < n && isPunctuation(text.at(i + 1))) {
                pending += text.at(i + 1);
                i += 2;
                continue;
            }
            if (c == u'`') {
                const qsizetype ticks = runLength(text, i, u'`');
                const qsizetype close = findTicks(text, i + ticks, ticks);
                // Without a closing run of the same length the backticks are literal; the whole
                // run is skipped at once so that its tail is not tried as a shorter opener.
                if (close < 0) {
                    pending += text.mid(i, ticks);
                    i += ticks;
                    continue;
                }
                flush();
                QTextCharFormat format = formatOf(style);
                format.setFontFixedPitch(true);
                format.setFontFamilies({QStringLiteral("monospace")});
                // Code goes straight to append() rather than through run(), so markers and
                // backslashes inside it stay as typed.
                append(text.mid(i + ticks, close - i - ticks), format);
                i = close + ticks;
                continue;
            }
            if (c == u'[') {
                if (const auto link = parseLink(text, i)) {
                    flush();
                    linkRun(link->label, link->target, style);
                    i = link->end;
                    continue;
                }
            }
            if (c == u'<') {
                const qsizetype close = text.indexOf(u'>', i + 1);
                // Rejects both a missing ">" (-1) and an empty "<>". The scheme check below then
                // leaves text such as <b> untouched.
                if (close > i + 1) {
                    const QString target = text.mid(i + 1, close - i - 1);
                    const QUrl url(target, QUrl::StrictMode);
                    if (!target.contains(u' ') && url.isValid() && !url.scheme().isEmpty()) {
                        flush();
                        linkRun(target, target, style);
                        i = close + 1;
                        continue;
                    }
                }
            }
            if (c == u'*' || c == u'_' || (c == u'~' && i + 1 < n && text.at(i + 1) == u'~')) {
                if (const auto span = emphasis(text, i, style)) {
                    flush();
                    // The inner text has lost its delimiters and is shorter than the input, so the
                    // recursion ends.
                    run(span->inner, span->style);
                    i = span->end;
                    continue;
                }
                // Consumes the whole failed run. In ~~~a~~ a step of one character would find two
                // tildes at index 1 and strike the "a"; skipping all three keeps the text literal.
                const qsizetype length = runLength(text, i, c);
                pending += text.mid(i, length);
                i += length;
                continue;
            }
            pending += c;
            ++i;
        }
        flush();
    }

private:
    struct Link
    {
        QString label;
        QString target;
        qsizetype end = 0;
    };
    struct Span
    {
        QString inner;
        Style style;
        qsizetype end = 0;
    };

    static qsizetype runLength(const QString &text, qsizetype from, QChar c)
    {
        qsizetype end = from;
        while (end < text.size() && text.at(end) == c)
            ++end;
        return end - from;
    }

    // Finds a run of exactly the given number of backticks and passes over longer or shorter ones
    // whole. For ``a`b`` the search starts at 2, skips the single backtick at 3 and returns 5, so
    // the code is a`b.
    static qsizetype findTicks(const QString &text, qsizetype from, qsizetype ticks)
    {
        for (qsizetype i = from; i < text.size();) {
            if (text.at(i) != u'`') {
                ++i;
                continue;
            }
            const qsizetype length = runLength(text, i, u'`');
            if (length == ticks)
                return i;
            i += length;
        }
        return -1;
    }

    // Reads [label](target) starting at the "[" and returns nothing if any part is absent, in
    // which case the caller keeps the bracket as text. Brackets may nest in the label: in [a
    // [b]](u) the depth returns to 0 at index 6, giving the label "a [b]", the target "u" and the
    // end 10.
    static std::optional<Link> parseLink(const QString &text, qsizetype open)
    {
        int depth = 0;
        qsizetype close = -1;
        for (qsizetype i = open; i < text.size(); ++i) {
            if (text.at(i) == u'\\') {
                ++i;
                continue;
            }
            if (text.at(i) == u'[')
                ++depth;
            else if (text.at(i) == u']' && --depth == 0) {
                close = i;
                break;
            }
        }
        if (close < 0 || close + 1 >= text.size() || text.at(close + 1) != u'(')
            return std::nullopt;
        const qsizetype end = text.indexOf(u')', close + 2);
        if (end < 0)
            return std::nullopt;
        const QString target = text.mid(close + 2, end - close - 2).trimmed();
        if (target.isEmpty() || target.contains(u' '))
            return std::nullopt;
        return Link{text.mid(open + 1, close - open - 1), target, end + 1};
    }

    // A delimiter run that opens (not followed by white space) and a matching
    // run later that closes (not preceded by white space); "_" only at word
    // edges.
    static std::optional<Span> emphasis(const QString &text, qsizetype at, Style style)
    {
        const QChar c = text.at(at);
        const qsizetype available = runLength(text, at, c);
        qsizetype length = c == u'~' ? 2 : std::min<qsizetype>(available, 3);
        if (c == u'~' && available != 2)
            return std::nullopt;
        const qsizetype innerStart = at + length;
        if (innerStart >= text.size() || text.at(innerStart).isSpace())
            return std::nullopt;
        if (c == u'_' && at > 0 && text.at(at - 1).isLetterOrNumber())
            return std::nullopt;
        // Tries the longest delimiter first, then shorter ones, so three markers without a closing
        // three may still close with two or one. Tildes get a single try with two.
        for (; length >= 1; length = c == u'~' ? 0 : length - 1) {
            const QString delimiter(length, c);
            // Starting one past the inner start guarantees at least one character of content, and
            // keeps close - 1 within the text.
            qsizetype from = at + length + 1;
            while (true) {
                const qsizetype close = text.indexOf(delimiter, from);
                if (close < 0)
                    break;
                const bool spaced = text.at(close - 1).isSpace();
                // A longer run belongs to other emphasis and is skipped whole. In *a **b** c* the
                // search passes the pairs at 3 and 6 and closes at 10; the recursion then makes
                // "b" bold as well as italic.
                const bool longer = close + length < text.size() && text.at(close + length) == c;
                const bool inWord = c == u'_' && close + length < text.size() &&
                                    text.at(close + length).isLetterOrNumber();
                if (!spaced && !longer && !inWord) {
                    Style inner = style;
                    if (c == u'~')
                        inner.strike = true;
                    // One marker means italic, two bold and three both; strike-through leaves the
                    // inherited italic as it was.
                    if (length == 1 || length == 3)
                        inner.italic = c != u'~' || inner.italic;
                    if (length >= 2 && c != u'~')
                        inner.bold = true;
                    return Span{text.mid(at + length, close - at - length), inner, close + length};
                }
                from = close + (longer ? runLength(text, close, c) : 1);
            }
            if (c == u'~')
                break;
        }
        return std::nullopt;
    }

    void linkRun(const QString &label, const QString &target, const Style &style)
    {
        const QUrl url(target, QUrl::StrictMode);
        // A target that may not be opened is dropped and its label is parsed as ordinary text, so
        // [x](file:/a) shows just "x".
        if (!isOpenable(url)) {
            run(label, style);
            return;
        }
        // The label is parsed into a list of its own so that the anchor format touches these runs
        // alone. It also overwrites the target of any link nested in the label: the outer one
        // wins.
        QList<Run> inner;
        Parser(inner).run(label, style);
        for (Run &part : inner) {
            part.format.setAnchor(true);
            part.format.setAnchorHref(url.toString(QUrl::FullyEncoded));
            part.format.setFontUnderline(true);
            append(part.text, part.format);
        }
    }

    void append(const QString &text, const QTextCharFormat &format)
    {
        if (text.isEmpty())
            return;
        // Joins text to the previous run when the formats match, so pieces split by the scanner do
        // not remain separate runs.
        if (!m_out.isEmpty() && m_out.last().format == format)
            m_out.last().text += text;
        else
            m_out.append({text, format});
    }

    QList<Run> &m_out;
};

} // namespace

QList<Run> parse(const QString &text)
{
    QList<Run> runs;
    Parser(runs).run(text, {});
    return runs;
}

QString plainText(const QList<Run> &runs)
{
    QString text;
    for (const Run &run : runs)
        text += run.text;
    return text;
}

// Applied while parsing and again by InlineTextLabel on a click. The host must be present, so
// "https:a" is refused.
bool isOpenable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString html(const QList<Run> &runs, const QColor &linkColor)
{
    QString out = QStringLiteral("<p style=\"white-space:pre-wrap; margin:0\">");
    for (const Run &run : runs) {
        QStringList css;
        if (run.format.fontWeight() >= QFont::DemiBold)
            css << QStringLiteral("font-weight:600");
        if (run.format.fontItalic())
            css << QStringLiteral("font-style:italic");
        if (run.format.fontStrikeOut())
            css << QStringLiteral("text-decoration:line-through");
        if (run.format.fontFixedPitch())
            css << QStringLiteral("font-family:monospace");
        // The text is escaped before any tag is put around it, so characters such as "<" are
        // displayed and not read as markup.
        QString body = run.text.toHtmlEscaped();
        // The two-argument arg() substitutes in one pass, so a "%1" within the run's own text is
        // left alone.
        if (!css.isEmpty())
            body = QStringLiteral("<span style=\"%1\">%2</span>").arg(css.join(u';'), body);
        if (run.format.isAnchor()) {
            body = QStringLiteral("<a href=\"%1\" style=\"color:%2\">%3</a>")
                       .arg(run.format.anchorHref().toHtmlEscaped(), linkColor.name(), body);
        }
        out += body;
    }
    out += QStringLiteral("</p>");
    return out;
}

} // namespace InlineMarkdown
