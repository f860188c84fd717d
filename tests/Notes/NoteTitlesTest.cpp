/*
 * Checks how a note's title is derived without a model, how a model's answer is reduced to a
 * title, and which of the two sources a list shows. Each test walks a table of UTF-8 literals,
 * converts them to QString and compares whole results, so the tables are the specification: a
 * changed rule shows up as a changed row.
 */
#include "Notes/NoteTitles.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct LocalCase
{
    const char *body;
    const char *title;
};

TEST(NoteTitlesTest, LocalTitleIsTheFirstSentenceUpToSixWords)
{
    // A full stop ends the sentence even inside a number, so "10.30" leaves "Spotkanie o 10". A
    // leading full stop gives an empty title; the text after it is not tried.
    const LocalCase cases[] = {
        {"", ""},
        {"  \n\t \n", ""},
        {". Potem coś", ""},
        {"! Potem", ""},
        {"? Potem", ""},
        {"Jeden dwa trzy cztery pięć sześć", "Jeden dwa trzy cztery pięć sześć"},
        {"Jeden dwa trzy cztery pięć sześć siedem", "Jeden dwa trzy cztery pięć sześć…"},
        {"Spotkanie o 10.30 w biurze", "Spotkanie o 10"},
        {"Kupić   mleko\t\ti chleb  . Potem reszta", "Kupić mleko i chleb"},
        {"Pierwsza linia bez końca\ndruga linia", "Pierwsza linia bez końca"},
        {"  Czy zdążę?  Tak.", "Czy zdążę"},
        {"Zażółć gęślą jaźń!", "Zażółć gęślą jaźń"},
    };
    for (const LocalCase &c : cases) {
        EXPECT_EQ(NoteTitles::local(QString::fromUtf8(c.body)), QString::fromUtf8(c.title))
            << c.body;
    }
}

struct CleanCase
{
    const char *answer;
    std::optional<const char *> title;
};

TEST(NoteTitlesTest, CleanKeepsOnlyAUsableTitle)
{
    // The label goes before the quotes do, so a quoted "Tytuł:" survives. "Tytuł:" is tried before
    // "Title:", each once, which is why the two mixed rows differ. A first line made of marks
    // alone gives no title, even when a usable line follows.
    const CleanCase cases[] = {
        {"", std::nullopt},
        {"\n\n  \r\n\t", std::nullopt},
        {"„”\"...\"'", std::nullopt},
        {"Tytuł: „Plan spotkania”.", "Plan spotkania"},
        {"TITLE: „Plan spotkania”.", "Plan spotkania"},
        {"tytuł: „Plan spotkania”.", "Plan spotkania"},
        {"Tytuł: Title: Plan spotkania", "Plan spotkania"},
        {"Title: Tytuł: Plan", "Tytuł: Plan"},
        {"Tytuł: „Zakupy na weekend”.", "Zakupy na weekend"},
        {"Plan na jutro...", "Plan na jutro"},
        {"Co dalej?", "Co dalej?"},
        {"Krótko\nDruga linia z tytułem", "Krótko"},
        {"**\nPrawdziwy tytuł", std::nullopt},
        {"\n\n  Po pustych liniach  \n", "Po pustych liniach"},
        {"«Zakupy»", "Zakupy"},
        {"`*Kod*`", "Kod"},
        {"Nagłówek\u2028drugi", "Nagłówek"},
        {"Nagłówek\u0085drugi", "Nagłówek"},
        {"\"Tytuł: w cudzysłowie\"", "Tytuł: w cudzysłowie"},
        {"Zakupy.\"", "Zakupy"},
    };
    for (const CleanCase &c : cases) {
        // Converted to QString so that the comparison is by text and not by pointer.
        const std::optional<QString> expected =
            c.title ? std::optional<QString>(QString::fromUtf8(*c.title)) : std::nullopt;
        EXPECT_EQ(NoteTitles::clean(QString::fromUtf8(c.answer)), expected) << c.answer;
    }
}

TEST(NoteTitlesTest, CleanCutsAtSixtyCharactersWithoutTrimmingTheCut)
{
    // 59 letters, a space and 10 letters make 70 characters; the cut at 60 lands just after the
    // space and keeps it.
    const QString seventy = QString(59, QLatin1Char('a')) + QLatin1Char(' ') + QString(10, 'b');
    EXPECT_EQ(NoteTitles::clean(seventy), QString(59, QLatin1Char('a')) + QLatin1Char(' '));
    // Characters, not code units: a flag is one character of four units.
    const QString flags = QString(QStringLiteral("🇵🇱")).repeated(61);
    EXPECT_EQ(NoteTitles::clean(flags), QString(QStringLiteral("🇵🇱")).repeated(60));
}

TEST(NoteTitlesTest, DisplayTitleFallsBackFromTitleToBodyToUntitled)
{
    struct Case
    {
        const char *title;
        const char *body;
        const char *shown;
    };
    // A body whose first sentence is empty, such as " . ", counts as no body.
    const Case cases[] = {
        {"  Własny  ", "Treść notatki", "Własny"},
        {"   ", "Treść notatki. Dalej", "Treść notatki"},
        {"", "", "Notatka bez tytułu"},
        {"", " . ", "Notatka bez tytułu"},
    };
    for (const Case &c : cases) {
        NoteRecord note;
        note.title = QString::fromUtf8(c.title);
        note.body = QString::fromUtf8(c.body);
        EXPECT_EQ(displayTitle(note), QString::fromUtf8(c.shown)) << c.title << c.body;
    }
}

} // namespace
