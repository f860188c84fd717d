/*
 * Checks what an enhancement run reports back and how the cached model records lead to a reasoning
 * policy. Failures and skips become a message and a short note in Polish, so those tests set a
 * Polish default locale and compare literal texts. The policy tests go from a model id through
 * cached JSON to either a minimal effort or disabled, and disabled is also the answer when the
 * cache is absent or unreadable. The final test covers the coding of the model records.
 */
#include "Enhancement/EnhancementOutcome.h"
#include "Enhancement/OpenRouterModel.h"
#include "Enhancement/ReasoningPolicy.h"

#include "App/Base/AppTranslations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The default locale belongs to the whole process. Polish is needed for the decimal comma in "2,5
// s", and TearDown sets the C locale so that tests running later do not format numbers the Polish
// way.
class PolishLocale : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

using EnhancementTextsTest = PolishLocale;

// Message and note are separate texts and do not always differ in the same places. Codes 401 and
// 403 share both, while 402 and 204 fall to the general server error, which names the code only in
// the message. The two length rejections share a message, and only the note tells short from long.
// A network failure without details keeps the colon in its message but not in its note.
TEST_F(EnhancementTextsTest, FailureMessagesAndNotes)
{
    const struct
    {
        EnhancementFailure failure;
        const char *message;
        const char *note;
    } cases[] = {
        {EnhancementFailure::deadline(3.0), "Model nie odpowiedział na czas.",
         "Przekroczono limit 3 s"},
        {EnhancementFailure::deadline(15.0), "Model nie odpowiedział na czas.",
         "Przekroczono limit 15 s"},
        {EnhancementFailure::deadline(2.5), "Model nie odpowiedział na czas.",
         "Przekroczono limit 2,5 s"},
        {EnhancementFailure::http(402), "AI: błąd serwera (kod 402).",
         "Usługa AI zgłosiła błąd, spróbuj ponownie później"},
        {EnhancementFailure::http(401), "Nieprawidłowy klucz AI.",
         "Klucz AI odrzucony, sprawdź go w Modele > Zaawansowane"},
        {EnhancementFailure::http(403), "Nieprawidłowy klucz AI.",
         "Klucz AI odrzucony, sprawdź go w Modele > Zaawansowane"},
        {EnhancementFailure::http(429), "AI: przekroczono limit zapytań. Spróbuj za chwilę.",
         "Za dużo zapytań do AI, spróbuj za chwilę"},
        {EnhancementFailure::http(204), "AI: błąd serwera (kod 204).",
         "Usługa AI zgłosiła błąd, spróbuj ponownie później"},
        {EnhancementFailure::network(QString()), "Błąd sieci: ", "Błąd sieci"},
        {EnhancementFailure::rejected(EnhancementRejection::empty),
         "Model zwrócił pustą odpowiedź.", "Odrzucono: pusta odpowiedź"},
        {EnhancementFailure::rejected(EnhancementRejection::truncated),
         "Odpowiedź modelu została ucięta.", "Odrzucono: odpowiedź ucięta"},
        {EnhancementFailure::rejected(EnhancementRejection::tooShort),
         "Odpowiedź modelu ma podejrzaną długość.", "Odrzucono: wynik podejrzanie krótki"},
        {EnhancementFailure::rejected(EnhancementRejection::tooLong),
         "Odpowiedź modelu ma podejrzaną długość.", "Odrzucono: wynik podejrzanie długi"},
        {EnhancementFailure::keychainTimeout(), "Pęk kluczy nie odpowiedział na czas.",
         "Pęk kluczy nie odpowiedział na czas"},
        {EnhancementFailure::invalidResponse(), "Nieoczekiwana odpowiedź AI.",
         "Nieoczekiwana odpowiedź AI"},
        {EnhancementFailure::quotaExceeded(), "Limit AI w tym miesiącu jest wyczerpany.",
         "Limit AI wyczerpany"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.failure.errorDescription(), QString::fromUtf8(c.message));
        EXPECT_EQ(c.failure.note(), QString::fromUtf8(c.note));
    }
    // One fraction digit at most; the number format decides the last one.
    const QString quarter = EnhancementFailure::deadline(2.25).note();
    EXPECT_TRUE(quarter == QStringLiteral("Przekroczono limit 2,3 s") ||
                quarter == QStringLiteral("Przekroczono limit 2,2 s"))
        << quarter.toStdString();

    EXPECT_EQ(EnhancementSkip::tooShort().errorDescription(),
              QStringLiteral("Tekst jest za krótki dla tego trybu (3 słowa lub mniej)."));
    EXPECT_EQ(EnhancementSkip::tooShort().note(), QStringLiteral("Za krótkie (3 słowa lub mniej)"));
    EXPECT_EQ(EnhancementSkip::noKey().note(), QStringLiteral("Brak klucza AI"));
}

// A history record keeps the note beside its text: it says what happened
// and what to try in either language, and the service's status stays in
// the log. A note kept before as the bare code reads as the new one.
TEST_F(EnhancementTextsTest, AnHTTPFailuresNoteCarriesNoStatusCode)
{
    auto english = AppTranslations::catalogue(QStringLiteral("en"));
    // The translator is installed through this pointer below, so the test must stop here if the
    // catalogue could not be loaded.
    ASSERT_NE(english, nullptr);
    for (const int status : {401, 403, 429, 500, 502}) {
        SCOPED_TRACE(status);
        const EnhancementFailure failure = EnhancementFailure::http(status);
        // The text is looked up when note() is called, not when the failure is made. The same
        // object therefore gives Polish here and English once the translator is installed.
        const QString polish = failure.note();
        QCoreApplication::installTranslator(english.get());
        const QString inEnglish = failure.note();
        // Called while the translator is in place, because the result is expected in the language
        // that is active during the call.
        const auto storedEnglish =
            EnhancementFailure::noteInPlaceOfCode(QStringLiteral("AI error %1").arg(status));
        // Taken out again before the checks, since the Polish lookup further down and the next
        // status must run without it.
        QCoreApplication::removeTranslator(english.get());
        EXPECT_NE(inEnglish, polish) << "the catalogue has it in English";
        for (const QString &note : {polish, inEnglish}) {
            EXPECT_FALSE(note.contains(QRegularExpression(QStringLiteral("[0-9]"))))
                << note.toStdString();
            EXPECT_TRUE(note.contains(QLatin1Char(','))) << "what happened, then what to try";
        }
        EXPECT_TRUE(failure.logName().contains(QString::number(status)));
        // Spaces around the stored text do not matter; " Błąd AI 401 " is still recognised.
        EXPECT_EQ(EnhancementFailure::noteInPlaceOfCode(QStringLiteral(" Błąd AI %1 ").arg(status)),
                  polish);
        EXPECT_EQ(storedEnglish, inEnglish);
    }
    EXPECT_TRUE(EnhancementFailure::http(401).note().contains(QStringLiteral("Modele")));
    // Only a text that consists of the old form with its code is replaced. Without a code, with
    // more words after it, or with another note altogether, nothing is returned and the caller can
    // keep the text it has.
    for (const char *other :
         {"Błąd sieci", "Błąd AI", "Błąd AI 401 i więcej", "Limit AI wyczerpany"})
        EXPECT_EQ(EnhancementFailure::noteInPlaceOfCode(QString::fromUtf8(other)), std::nullopt)
            << other;
}

// Each unequal pair differs in one payload value only: 10 against 11, 500 against 502, too short
// against too long. A comparison that looked just at the kind of outcome would call them equal.
TEST(EnhancementOutcomeTest, EqualityCoversPayloads)
{
    EXPECT_NE(EnhancementOutcome::enhanced(QStringLiteral("a"), 10, QStringLiteral("m")),
              EnhancementOutcome::enhanced(QStringLiteral("a"), 11, QStringLiteral("m")));
    EXPECT_NE(EnhancementOutcome::failed(EnhancementFailure::http(500), 1),
              EnhancementOutcome::failed(EnhancementFailure::http(502), 1));
    EXPECT_NE(
        EnhancementOutcome::failed(EnhancementFailure::rejected(EnhancementRejection::tooShort), 1),
        EnhancementOutcome::failed(EnhancementFailure::rejected(EnhancementRejection::tooLong), 1));
    // Two skips made separately are equal, so the comparison goes by value.
    EXPECT_EQ(EnhancementOutcome::skipped(EnhancementSkip::noKey()),
              EnhancementOutcome::skipped(EnhancementSkip::noKey()));
}

// The result depends on the rank of the efforts, not on their order in the list: "max" before
// "medium" still gives "medium". Unknown words are passed over, and case counts, so "Low" is
// ignored and "xhigh" is left. When no known effort remains, the answer is "low".
TEST(ReasoningPolicyTest, LowestEffort)
{
    const struct
    {
        QStringList efforts;
        const char *lowest;
    } cases[] = {
        {{QStringLiteral("high"), QStringLiteral("low")}, "low"},
        {{QStringLiteral("minimal"), QStringLiteral("max")}, "minimal"},
        {{}, "low"},
        {{QStringLiteral("none"), QStringLiteral("auto")}, "low"},
        {{QStringLiteral("Low"), QStringLiteral("xhigh")}, "xhigh"},
        {{QStringLiteral("max"), QStringLiteral("medium")}, "medium"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ReasoningPolicy::lowestEffort(c.efforts), QString::fromLatin1(c.lowest))
            << c.efforts.join(QLatin1Char(',')).toStdString();
    }
}

// Only reasoningMandatory leads to a minimal policy; when it is absent or false, reasoning is
// disabled. The record r/noEfforts shows that supportsReasoning is not consulted: it is false
// there, yet the policy is minimal, with "low" because no efforts are listed. Ids are compared
// with case, so "R/Mandatory" finds nothing.
TEST(ReasoningPolicyTest, LookupInCache)
{
    const QByteArray cache = R"([
        {"id":"r/mandatory","name":"M","supportsReasoning":true,"reasoningMandatory":true,
         "reasoningEfforts":["high","medium"]},
        {"id":"r/noEfforts","name":"N","supportsReasoning":false,"reasoningMandatory":true},
        {"id":"r/optional","name":"O","supportsReasoning":true},
        {"id":"r/off","name":"F","supportsReasoning":true,"reasoningMandatory":false}])";
    const struct
    {
        const char *model;
        // An empty optional means that no cache exists, as opposed to a cache that cannot be
        // parsed; both give the disabled policy.
        std::optional<QByteArray> cache;
        ReasoningPolicy policy;
    } cases[] = {
        {"r/mandatory", cache, ReasoningPolicy::minimal(QStringLiteral("medium"))},
        {"r/noEfforts", cache, ReasoningPolicy::minimal(QStringLiteral("low"))},
        {"r/optional", cache, ReasoningPolicy::disabled()},
        {"r/off", cache, ReasoningPolicy::disabled()},
        {"R/Mandatory", cache, ReasoningPolicy::disabled()},
        {"r/unknown", cache, ReasoningPolicy::disabled()},
        {"r/mandatory", std::nullopt, ReasoningPolicy::disabled()},
        {"r/mandatory", QByteArray("not json"), ReasoningPolicy::disabled()},
        // One record without "supportsReasoning" makes the whole cache unreadable.
        {"r/mandatory", QByteArray(R"([{"id":"r/mandatory","name":"M","supportsReasoning":true,
            "reasoningMandatory":true},{"id":"x","name":"X"}])"),
         ReasoningPolicy::disabled()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ReasoningPolicy::lookup(QString::fromLatin1(c.model), c.cache), c.policy)
            << c.model;
    }
}

TEST(ReasoningPolicyTest, ProviderReadsTheCacheOnEveryCall)
{
    std::optional<QByteArray> cache;
    // The provider holds the function and not its result. The lambda refers to the local variable,
    // so a cache filled in after the provider was made is seen by the next call.
    const auto provider = ReasoningPolicy::providerOverCache([&] { return cache; });
    EXPECT_EQ(provider(QStringLiteral("r/m")), ReasoningPolicy::disabled());
    cache = QByteArray(R"([{"id":"r/m","name":"M","supportsReasoning":true,
        "reasoningMandatory":true,"reasoningEfforts":["high"]}])");
    // The model lists only "high", so that is its lowest effort; the fallback "low" is not used
    // when a known effort is offered.
    EXPECT_EQ(provider(QStringLiteral("r/m")), ReasoningPolicy::minimal(QStringLiteral("high")));
}

TEST(OpenRouterModelTest, CacheRecordsRoundTrip)
{
    // The first record sets its optional members, among them a price of 0 and a false, which must
    // not come back as absent. The second leaves them out and has a null name; Qt treats a null
    // and an empty QString as equal, so the comparison holds either way.
    const QList<OpenRouterModel> models{
        {QStringLiteral("a"), QStringLiteral("A"), 1.5e-7, 0.0, 8192, true, false,
         QStringList{QStringLiteral("low")}},
        {QStringLiteral("b"), QString(), std::nullopt, std::nullopt, std::nullopt, false,
         std::nullopt, std::nullopt},
    };
    const auto data = OpenRouterModelCoding::encodeList(models);
    ASSERT_TRUE(data);
    EXPECT_EQ(OpenRouterModelCoding::decodeList(*data), models);
    QList<OpenRouterModel> infinite = models;
    // JSON has no way to write infinity. One such price makes the encoding of the whole list fail
    // instead of storing a record with the price lost.
    infinite[0].completionPrice = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(OpenRouterModelCoding::encodeList(infinite));
    const QJsonObject minimal = OpenRouterModelCoding::encode(models[1]);
    // Absent members are left out instead of being written as null, while the name is written even
    // when empty. QJsonObject returns its keys sorted, so the expected order is alphabetical.
    EXPECT_EQ(minimal.keys(), (QStringList{QStringLiteral("id"), QStringLiteral("name"),
                                           QStringLiteral("supportsReasoning")}));
    // supportsReasoning is required, so a record without it makes the list unreadable.
    EXPECT_FALSE(OpenRouterModelCoding::decodeList(R"([{"id":"a","name":"A"}])"));
    // A context length must be a whole number; 1.5 is refused and not rounded.
    EXPECT_FALSE(
        OpenRouterModelCoding::decodeList(R"([{"id":"a","name":"A","supportsReasoning":true,
            "contextLength":1.5}])"));
}

} // namespace
