#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// A trigger found as whole words, ignoring case, its words apart by any run
// of white space. Matching is plain code, so a dictionary of many rules
// costs nothing to prepare; `key` lets a text skip the rules it cannot hold.
class WordTrigger
{
public:
    // Nothing for a trigger without words.
    static std::optional<WordTrigger> fromText(const QString &trigger);

    // Every match, left to right and not overlapping, replaced by
    // `replacement` taken literally.
    QString replaceAll(const QString &text, const QString &replacement) const;

    // The trigger's first run of word characters, case folded; empty when it
    // has none. A text whose `wordsOf` lacks it holds no match.
    const QString &key() const { return m_key; }
    // Every run of word characters in `text`, case folded.
    static QSet<QString> wordsOf(const QString &text);

    // A letter, mark or digit of a script that puts spaces between words.
    static bool isWordCharacter(char32_t c);

private:
    qsizetype matchEnd(const QString &text, qsizetype at) const;
    static qsizetype pieceEnd(const QString &text, qsizetype at, const QString &piece);

    // The words between white space, each fully case folded.
    QStringList m_pieces;
    QString m_key;
};
