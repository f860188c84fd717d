#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// One compiled ICU regular expression, matched over the UTF-16 text. The
// compiled form is shared and only read, so copies may be used on any thread.
class ICUPattern
{
public:
    // One match: the span of each group, -1 for a group that took no part.
    struct Match
    {
        QList<qsizetype> starts;
        QList<qsizetype> ends;

        qsizetype start(int group = 0) const { return starts.at(group); }
        qsizetype end(int group = 0) const { return ends.at(group); }
        bool matched(int group) const { return starts.at(group) >= 0; }
        QString captured(const QString &text, int group = 0) const;
    };

    // A pattern of the program itself: failure to compile is a programming
    // error and stops the program.
    static ICUPattern constant(const QString &pattern);
    // A pattern built from user data: failure gives nothing.
    static std::optional<ICUPattern> compile(const QString &pattern, bool caseInsensitive);

    // Every non-overlapping match, left to right.
    QList<Match> matches(const QString &text) const;
    std::optional<Match> firstMatch(const QString &text) const;
    // `replacementTemplate` uses ICU's "$1" syntax; escape it for literal text.
    QString replaceAll(const QString &text, const QString &replacementTemplate) const;
    QString removeAll(const QString &text) const { return replaceAll(text, {}); }
    // The number of a named group, or -1.
    int groupNumber(const QString &name) const;

    // Text that matches `text` literally inside a pattern.
    static QString escaped(const QString &text);
    // Replacement text that inserts `text` literally.
    static QString escapedTemplate(const QString &text);

private:
    explicit ICUPattern(std::shared_ptr<const icu::RegexPattern> regex);
    std::shared_ptr<const icu::RegexPattern> m_regex;
};
