/*
 * Checks how a meeting title or a stored id leads to a built-in template, and that texts shown to
 * the user have English versions. A table drives the title cases, one test per row; the list, the
 * lookup by id and the translations have plain tests. None of them needs a relay or a database.
 */
#include "Meetings/AI/BuiltInMeetingTemplates.h"

#include "App/Base/AppTranslations.h"
#include "Meetings/AI/MeetingAsker.h"
#include "Meetings/AI/MeetingCorrectionProcessor.h"

#include <gtest/gtest.h>

namespace {

// name becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores.
struct PickCase
{
    const char *name;
    const char *title;
    const char *templateID;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PickCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const PickCase &c, std::ostream *os)
{
    *os << c.name;
}

class TemplatePick : public ::testing::TestWithParam<PickCase>
{};

TEST_P(TemplatePick, ChoosesByTemplateOrderThenKeywordOrder)
{
    const PickCase &c = GetParam();
    EXPECT_EQ(BuiltInMeetingTemplates::pick(QString::fromUtf8(c.title)).id,
              QString::fromLatin1(c.templateID))
        << c.title;
}

// Templates are tried in order, so "Klient: daily standup" goes to standup, which comes before
// client. A keyword has to begin a word: "Przedstandup" doesn't count, "(webinar)" does. "1:1" is
// also refused before another digit, as in "1:10", but a refused hit doesn't end the search, so
// "a1:1 i 1:1" still matches on the second. Case and accents are folded; "ł" is worth its own row
// because Unicode doesn't decompose it into l and a mark.
INSTANTIATE_TEST_SUITE_P(
    Table, TemplatePick,
    ::testing::Values(PickCase{"standup_before_client", "Klient: daily standup", "standup"},
                      PickCase{"stem_at_title_start", "Rekrutacja – backend", "interview"},
                      PickCase{"client_stem_tried_before_lecture", "Prezentacja oferty", "client"},
                      PickCase{"one_on_one_then_space", "1:1 z Anią", "oneOnOne"},
                      PickCase{"one_on_one_followed_by_digit", "Spotkanie 1:10", "general"},
                      PickCase{"one_on_one_after_letter", "x1:1 sync", "general"},
                      PickCase{"one_on_one_later_occurrence_counts", "a1:1 i 1:1", "oneOnOne"},
                      PickCase{"stem_codzienn", "Codzienne spotkanie", "standup"},
                      PickCase{"folded_sprzedaz", "SPRZEDAŻ Q3", "client"},
                      PickCase{"barred_l_folded", "Wykład otwarty", "lecture"},
                      PickCase{"hyphenated_stand_up", "Stand-up zespołu", "standup"},
                      PickCase{"keyword_inside_word", "Przedstandup", "general"},
                      PickCase{"keyword_after_punctuation", "(webinar)", "lecture"},
                      PickCase{"empty_title", "", "general"},
                      PickCase{"no_keyword", "Kawa", "general"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BuiltInMeetingTemplates, ListAndLookup)
{
    QStringList ids;
    for (const MeetingTemplate &t : BuiltInMeetingTemplates::all()) {
        ids.append(t.id);
    }
    EXPECT_EQ(ids,
              (QStringList{"general", "oneOnOne", "standup", "client", "interview", "lecture"}));
    EXPECT_EQ(BuiltInMeetingTemplates::lecture().name, QStringLiteral("Wykład / webinar"));
    EXPECT_EQ(BuiltInMeetingTemplates::templateWithID(QStringLiteral("lecture")),
              BuiltInMeetingTemplates::lecture());
    for (const std::optional<QString> &id :
         {std::optional<QString>(), std::optional(QString()), std::optional(QStringLiteral("x")),
          std::optional(QStringLiteral("Lecture"))}) {
        // No id, an empty one, an unknown one and one in the wrong case all give the general
        // template, so a caller gets a usable one for each.
        EXPECT_EQ(BuiltInMeetingTemplates::templateWithID(id).id, QStringLiteral("general"));
    }
}

TEST(MeetingAITexts, TheEnglishCatalogueKnowsThem)
{
    const auto english = AppTranslations::catalogue("en");
    // Stops here when the catalogue didn't load, since the lines below would follow a null
    // pointer.
    ASSERT_NE(english, nullptr);
    // The Polish source text is the key, together with its context, so rewording it in the code
    // loses the translation. The trailing blank matters in both languages, as the error text
    // follows straight after.
    EXPECT_EQ(english->translate("MeetingCorrectionProcessor", "Poprawki AI: "),
              QStringLiteral("AI corrections: "));
    EXPECT_EQ(english->translate("AskError", "Zapytaj działa po zakończeniu spotkania."),
              QStringLiteral("Ask works once the meeting has ended."));
    EXPECT_EQ(english->translate("MeetingTemplate", "Rozmowa z klientem"),
              QStringLiteral("Client call"));
    // Without a catalogue the texts are the Polish ones.
    EXPECT_EQ(MeetingCorrectionProcessor::errorPrefix(), QStringLiteral("Poprawki AI: "));
    EXPECT_EQ(AskError::tooLittleConversation().errorDescription(),
              QStringLiteral("W tym spotkaniu jest za mało rozmowy, żeby odpowiedzieć."));
}

} // namespace
