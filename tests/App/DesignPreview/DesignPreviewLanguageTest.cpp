// Every shot of the design preview under LANGUAGE=en: it renders offscreen,
// no lookup goes unanswered by the English catalogue, and no text the screen
// shows is a Polish text of the catalogue.
#include "DesignPreviewShots.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <optional>

namespace {

using DesignPreviewShots::PreviewHome;
using DesignPreviewShots::Shot;

// The catalogue's Polish texts whose English differs.
class PolishTable
{
public:
    struct Entry
    {
        // The Polish text. A translation is paired with it by the order in which the two are read.
        QString source;
        QString english;
    };

    // Each source is cut at its placeholders into literal pieces. Escaped and joined by `.+`,
    // these make a pattern for the text with its values filled in: "Pobrano %1 z %2" gives
    // "Pobrano ", " z " and an empty last piece, and so matches "Pobrano 3 MB z 40 MB".
    explicit PolishTable(const QList<Entry> &entries)
    {
        static const QRegularExpression placeholder(QStringLiteral("%L?(\\d+|n)"));
        for (const Entry &entry : entries) {
            // A text spelled alike in both languages, such as "%n min", cannot tell which one is
            // on screen, and one without a translation has no English to differ from.
            if (entry.english.isEmpty() || entry.english == entry.source)
                continue;
            m_english.append(entry.english);
            QString pattern;
            QStringList pieces;
            qsizetype at = 0;
            for (const auto &match : placeholder.globalMatch(entry.source)) {
                pieces.append(entry.source.mid(at, match.capturedStart() - at));
                at = match.capturedEnd();
            }
            pieces.append(entry.source.mid(at));
            QStringList escaped;
            for (const QString &piece : pieces)
                escaped.append(QRegularExpression::escape(piece));
            // A text that is only placeholders says nothing of its language.
            if (pieces.join(QString()).count(QRegularExpression(
                    QStringLiteral("\\w"), QRegularExpression::UseUnicodePropertiesOption)) < 2)
                continue;
            m_texts.append({entry.source, pieces,
                            QRegularExpression(QRegularExpression::anchoredPattern(
                                escaped.join(QStringLiteral(".+"))))});
        }
    }

    // Reads the `.ts` file as plain XML and pairs each translation with the source read last
    // before it. The checks are EXPECTs because gtest's ASSERTs cannot stand in a function that
    // returns a value.
    static PolishTable fromCatalogue(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QXmlStreamReader xml(&file);
        QList<Entry> entries;
        // Kept across the loop's turns: the source waits here until its translation is read.
        Entry entry;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("source")) {
                entry.source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                // Plural forms are child elements of a translation, and without
                // IncludeChildElements reading one would end in an XML error. Their texts come
                // back joined into one string.
                entry.english = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                entries.append(entry);
            }
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        return PolishTable(entries);
    }

    // The Polish text `shown` is, whole or as a wrapped line of three words
    // or more; nothing when it is none of them.
    std::optional<QString> polishIn(const QString &shown) const
    {
        // Runs of spaces and line breaks shrink to single spaces, so the count of spaces below is
        // the number of words less one.
        const QString text = shown.simplified();
        for (const Text &polish : m_texts) {
            if (polish.whole.match(text).hasMatch())
                return polish.source;
        }
        // With fewer than three words a text counts only as a whole, so "Zakończ" alone is passed
        // over. An empty line ends here too.
        if (text.count(QLatin1Char(' ')) < 2)
            return std::nullopt;
        // A line that is also part of an English text may rightly be on screen, so this has to
        // come before the search through the Polish pieces.
        for (const QString &english : m_english) {
            if (english.contains(text))
                return std::nullopt;
        }
        // The line must begin and end at word borders: "by klawisz dyktowania" is found, "y
        // klawisz dyktowania" is not, because a letter stands before its y. The Unicode option
        // makes letters such as "ł" count as word characters.
        const QRegularExpression line(QStringLiteral("(^|\\W)") + QRegularExpression::escape(text) +
                                          QStringLiteral("($|\\W)"),
                                      QRegularExpression::UseUnicodePropertiesOption);
        for (const Text &polish : m_texts) {
            for (const QString &piece : polish.pieces) {
                if (piece.simplified().contains(line))
                    return polish.source;
            }
        }
        return std::nullopt;
    }

private:
    struct Text
    {
        QString source;
        QStringList pieces;
        QRegularExpression whole;
    };
    QList<Text> m_texts;
    QStringList m_english;
};

// Undoes the escaping in one pass, taking a backslash together with the character after it. An
// escaped backslash followed by an n therefore stays a backslash and an n instead of turning into
// a line break. A lone backslash at the end is kept.
QString unescaped(const QString &field)
{
    QString text;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == QLatin1Char('\\') && i + 1 < field.size()) {
            ++i;
            text.append(field[i] == QLatin1Char('n') ? QLatin1Char('\n') : field[i]);
        } else {
            text.append(field[i]);
        }
    }
    return text;
}

// Qt's own texts, which its own catalogues would answer.
bool isQtContext(const QString &context)
{
    // The size is checked first because it guards both indexes. A capital must follow the Q, so
    // QDialog counts and a context named Queue would not.
    return context.size() > 1 && context[0] == QLatin1Char('Q') && context[1].isUpper();
}

TEST(DesignPreviewLanguageTest, PolishTableFindsWholeTextsAndWrappedLines)
{
    // Three of these entries must yield no pattern: "%n min" reads the same in English, "%1" would
    // match anything at all, and "Nowa notatka" has no translation.
    const PolishTable table({
        {QStringLiteral("Zakończ Velmora"), QStringLiteral("Quit Velmora")},
        {QStringLiteral("Pobrano %1 z %2"), QStringLiteral("Downloaded %1 of %2")},
        {QStringLiteral("%n min"), QStringLiteral("%n min")},
        {QStringLiteral("%1 godz."), QStringLiteral("%1 h")},
        {QStringLiteral("%1"), QStringLiteral("%1 ")},
        {QStringLiteral("Velmora działa dalej, by klawisz dyktowania działał."),
         QStringLiteral("Velmora keeps running so the dictation key works.")},
        {QStringLiteral("Nowa notatka"), QString()},
    });
    const struct
    {
        const char *shown;
        // The catalogue's text it is, or none.
        const char *polish;
    } cases[] = {
        {"Zakończ Velmora", "Zakończ Velmora"},
        {"  Zakończ   Velmora ", "Zakończ Velmora"},
        {"Quit Velmora", nullptr},
        {"Zakończ", nullptr},
        {"Pobrano 3 MB z 40 MB", "Pobrano %1 z %2"},
        {"Downloaded 3 MB of 40 MB", nullptr},
        {"5 min", nullptr},
        {"12 godz.", "%1 godz."},
        {"anything at all", nullptr},
        {"by klawisz dyktowania", "Velmora działa dalej, by klawisz dyktowania działał."},
        {"klawisz dyktowania", nullptr},
        {"y klawisz dyktowania", nullptr},
        {"Velmora keeps running", nullptr},
        {"Nowa notatka", nullptr},
    };
    for (const auto &c : cases)
        EXPECT_EQ(table.polishIn(QString::fromUtf8(c.shown)).value_or(QString()).toStdString(),
                  c.polish ? c.polish : "")
            << c.shown;
}

// Run by CTest once per page prefix (VELMORA_SHOT_PREFIX): each row rendered
// offscreen once, in English.
TEST(DesignPreviewLanguageShotsTest, EveryShotRendersOffscreenInEnglish)
{
    const PolishTable polish =
        PolishTable::fromCatalogue(QStringLiteral(VELMORA_FIXTURES) +
                                   QStringLiteral("/../../resources/translations/velmora_en.ts"));
    const QList<Shot> shots = DesignPreviewShots::selected();
    // A prefix that selects nothing would otherwise pass without a single rendering.
    ASSERT_FALSE(shots.isEmpty()) << "no row of "
                                  << qPrintable(qEnvironmentVariable("VELMORA_SHOT_PREFIX"));
    for (const Shot &shot : shots) {
        SCOPED_TRACE(shot.name.toStdString());
        const PreviewHome home;
        QProcessEnvironment environment = home.environment();
        environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        const QString textsPath = home.scratch.file(QStringLiteral("texts.tsv"));
        environment.insert(QStringLiteral("VELMORA_PREVIEW_TEXTS"), textsPath);
        const DesignPreviewShots::Rendered rendered =
            DesignPreviewShots::render(shot, home, environment);
        DesignPreviewShots::expectRenderedOffscreen(shot, rendered);
        // An ASSERT that fails inside the helper only leaves the helper, so the loop has to ask
        // for it before reading the texts.
        if (::testing::Test::HasFatalFailure())
            continue;
        QFile file(textsPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        int shownCount = 0;
        QStringList reported;
        // Rows are tab-separated: `lookup`, context and text for a lookup without an answer,
        // `shown` and text for what the screen shows. Anything else, such as the empty piece after
        // the last line break, is passed over.
        for (const QByteArray &raw : file.readAll().split('\n')) {
            const QStringList fields = QString::fromUtf8(raw).split(QLatin1Char('\t'));
            if (fields.size() == 3 && fields[0] == QLatin1String("lookup")) {
                const QString where = fields[1] + QStringLiteral(": ") + unescaped(fields[2]);
                if (!isQtContext(fields[1]) && !reported.contains(where)) {
                    reported.append(where);
                    ADD_FAILURE() << "no English for " << where.toStdString();
                }
            } else if (fields.size() == 2 && fields[0] == QLatin1String("shown")) {
                ++shownCount;
                const QString text = unescaped(fields[1]);
                for (const QString &line : text.split(QLatin1Char('\n'))) {
                    if (const auto source = polish.polishIn(line))
                        ADD_FAILURE() << "shown in Polish: \"" << line.toStdString()
                                      << "\" (catalogue: \"" << source->toStdString() << "\")";
                }
            }
        }
        // A screen that shows no text at all was not looked at.
        EXPECT_GT(shownCount, 0);
    }
}

} // namespace
