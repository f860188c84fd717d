// Work that grows with the user's data: importing a dictionary of 100,000
// rules (target: 5 s) and the word error rate of a 30 MB reference (target:
// 10 s, or refused as quickly when the texts are too far apart).
#include "Text/DictionaryStore.h"
#include "Transcription/WordErrorRate.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int ruleCount = 100000;

// 100,000 rules, one in a hundred repeating an earlier trigger in another
// case (refused as a conflict), one in fifty reusing an earlier id.
QByteArray importFile()
{
    DictionaryData data;
    data.fillerWords.clear();
    QList<QUuid> ids;
    for (int n = 0; n < ruleCount; ++n) {
        const bool conflict = n % 100 == 99;
        const QString trigger =
            conflict ? QStringLiteral("SŁOWO %1").arg(n - 50) : QStringLiteral("słowo %1").arg(n);
        const QUuid id = n % 50 == 49 ? ids.at(n - 10) : QUuid::createUuid();
        ids.append(id);
        data.replacements.append(
            {id, {trigger, trigger + QStringLiteral(" bis")}, QStringLiteral("Zamiana %1").arg(n)});
    }
    return DictionaryStore::encoded(data);
}

void BM_ImportHundredThousandRules(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("import.json"));
    QFile file(source);
    file.open(QIODevice::WriteOnly);
    file.write(importFile());
    file.close();
    int imported = 0;
    for (auto _ : state) {
        QFile::remove(folder.filePath(QStringLiteral("dictionary.json")));
        DictionaryStore store(folder.filePath(QStringLiteral("dictionary.json")), true);
        imported = store.importJSON(source);
        benchmark::DoNotOptimize(imported);
    }
    state.counters["rules"] = imported;
}
BENCHMARK(BM_ImportHundredThousandRules)->Unit(benchmark::kSecond)->Iterations(1);

// About 30 MB of words, with some of them repeating.
QString reference(std::mt19937 &random)
{
    static const QStringList words = {
        QStringLiteral("spotkanie"), QStringLiteral("budżet"), QStringLiteral("łódź"),
        QStringLiteral("projekt"),   QStringLiteral("termin"), QStringLiteral("klient"),
        QStringLiteral("zażółć"),    QStringLiteral("raport"), QStringLiteral("wdrożenie"),
        QStringLiteral("gęślą"),     QStringLiteral("jaźń"),   QStringLiteral("piętnaście")};
    QString text;
    text.reserve(30'000'000);
    while (text.size() < 28'000'000)
        text += words[random() % words.size()] + QLatin1Char(' ');
    return text;
}

void BM_WordErrorRateOfThirtyMegabytes(benchmark::State &state)
{
    std::mt19937 random(30);
    const QString truth = reference(random);
    // A close transcript: a hundred words wrong, dropped or added.
    QStringList heard = truth.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int edit = 0; edit < 100; ++edit) {
        const qsizetype at = qsizetype(random() % heard.size());
        if (edit % 3 == 0)
            heard[at] = QStringLiteral("inne");
        else if (edit % 3 == 1)
            heard.removeAt(at);
        else
            heard.insert(at, QStringLiteral("dodane"));
    }
    const QString transcript = heard.join(QLatin1Char(' '));
    state.counters["megabytes"] = double(truth.toUtf8().size()) / 1e6;
    for (auto _ : state) {
        const auto rate = WordErrorRate::compute(truth, transcript);
        state.counters["words"] = rate ? rate->words : -1;
        state.counters["errors"] =
            rate ? rate->substitutions + rate->deletions + rate->insertions : -1;
    }
}
BENCHMARK(BM_WordErrorRateOfThirtyMegabytes)->Unit(benchmark::kSecond)->Iterations(1);

// The same reference against a transcript of another text, of the given
// repeats of three words: a long one is refused, a short one answered with
// every row of the table as long as the transcript; both in bounded time.
void BM_WordErrorRateAgainstAnotherText(benchmark::State &state)
{
    std::mt19937 random(31);
    const QString truth = reference(random);
    const QString other = QStringLiteral("zupełnie inny tekst ").repeated(int(state.range(0)));
    for (auto _ : state) {
        const auto rate = WordErrorRate::compute(truth, other);
        state.counters["refused"] = rate ? 0 : 1;
        state.counters["words"] = rate ? rate->words : -1;
    }
}
BENCHMARK(BM_WordErrorRateAgainstAnotherText)
    ->Arg(2000)
    ->Arg(30)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
