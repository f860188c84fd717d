#include "App/Debug/DebugRunner.h"

#include "App/AppState.h"
#include "App/Base/AppPaths.h"
#include "App/Settings/AppSettings.h"
#include "Data/Database.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Support/ErrorText.h"
#include "Support/RegularFile.h"
#include "Transcription/ModelBenchmark.h"
#include "Transcription/WhisperEngine.h"

#include <QStringDecoder>

namespace {

// The largest reference read: some five million words.
constexpr qint64 largestReference = qint64(32) << 20;

// The whole file as UTF-8 text, or the reason it is not.
std::variant<QString, QString> readReference(const QUrl &url)
{
    auto read = RegularFile::readBounded(url.toLocalFile(), largestReference);
    if (const QString *problem = std::get_if<QString>(&read))
        return std::variant<QString, QString>(
            std::in_place_index<1>, QStringLiteral("The reference file cannot be read: %1: %2")
                                        .arg(url.toLocalFile(), *problem));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(std::get<QByteArray>(read));
    if (decoder.hasError())
        return std::variant<QString, QString>(
            std::in_place_index<1>,
            QStringLiteral("The reference file is not UTF-8 text: ") + url.toLocalFile());
    return std::variant<QString, QString>(std::in_place_index<0>, std::move(text));
}

ModelBenchmark::Engine benchmarkEngine(std::shared_ptr<WhisperEngine> engine)
{
    return {[engine] { return engine->load(); },
            [engine](std::vector<float> samples, std::optional<QString> language) {
                return engine->transcribe(std::move(samples), std::move(language));
            }};
}

QJsonObject benchmarkReport(const ModelBenchmark::Report &report, bool hasReference)
{
    QJsonObject object = report.toJson();
    object.insert(QStringLiteral("ok"), true);
    object.insert(QStringLiteral("file"), report.file.toLocalFile());
    object.insert(QStringLiteral("durationSeconds"),
                  DebugRunner::decimal(report.durationSeconds, 2));
    object.insert(QStringLiteral("rtf"), DebugRunner::decimal(report.rtf, 3));
    object.insert(QStringLiteral("language"), DebugRunner::orNull(report.language));
    object.insert(QStringLiteral("reference"), hasReference);
    if (report.wer) {
        QJsonObject wer = object.value(QStringLiteral("wer")).toObject();
        wer.insert(QStringLiteral("percent"), DebugRunner::decimal(report.wer->percent(), 1));
        object.insert(QStringLiteral("wer"), wer);
    } else {
        object.insert(QStringLiteral("wer"), QJsonValue::Null);
        if (hasReference)
            object.insert(QStringLiteral("werError"),
                          QStringLiteral("The reference and the transcript are too long and too "
                                         "far apart to compare (more than %1 word pairs)")
                              .arg(WordErrorRate::maximumComparisons));
    }
    return object;
}

} // namespace

QCoro::Task<int> DebugRunner::benchmark(DebugCommand::Benchmark command)
{
    std::optional<QString> reference;
    if (command.reference) {
        auto read = readReference(*command.reference);
        if (read.index() == 1) {
            emit(failure(std::get<1>(read)));
            co_return 1;
        }
        reference = std::get<0>(std::move(read));
    }
    std::optional<QString> language = m_state.settings().transcriptionLanguage();
    if (command.language)
        language = *command.language == QLatin1String("auto") ? std::nullopt : command.language;
    try {
        auto running = ModelBenchmark::run(command.url.toLocalFile(), reference, language,
                                           benchmarkEngine(m_state.localEngine()));
        const ModelBenchmark::Report report = co_await running;
        emit(benchmarkReport(report, reference.has_value()));
        co_return 0;
    } catch (const ModelBenchmark::Failure &unknown) {
        emit(failure(unknown.description()));
    } catch (...) {
        emit(failure(errorUserText(std::current_exception())));
    }
    co_return 1;
}

QCoro::Task<int> DebugRunner::rebuildSearchIndex()
{
    if (m_state.storeIsFallback()) {
        emit(failure(QStringLiteral("The store could not be opened")));
        co_return 1;
    }
    try {
        auto rebuilding = m_state.searchIndex().rebuild(m_state.database());
        const MeetingSearchIndex::Rebuild rebuild = co_await rebuilding;
        emit({{QStringLiteral("ok"), true},
              {QStringLiteral("file"), AppPaths::searchIndexURL()},
              {QStringLiteral("meetings"), rebuild.meetings},
              {QStringLiteral("rows"), rebuild.rows},
              {QStringLiteral("ms"), rebuild.ms}});
        co_return 0;
    } catch (...) {
        emit(failure(errorUserText(std::current_exception())));
    }
    co_return 1;
}
