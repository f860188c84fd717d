// Transcribes 16 kHz files with a checkpoint folder and prints each file's
// segments with their tokens as one JSON line, for comparing the engine's
// F32 path with another implementation token by token (whisper-parity.py).
//
//   bench_whisper_parity FOLDER [--tokenizer FILE] [--language CODE|auto]
//                        [--timestamps] [--fallback] [--encoder-out DIR] FILE...
//
// FOLDER holds config.json, generation_config.json, model.safetensors and,
// unless --tokenizer names another, tokenizer.json. Decoding is greedy at
// temperature 0 without fall-back or no-speech rule unless --fallback asks
// for the product's. --encoder-out writes each file's first window's log-mel
// [3000 x bins] and encoder output [1500 x d_model] as raw F32 there.
// VELMORA_WHISPER_KERNELS picks the arithmetic as in the product.

#include "PassJson.h"

#include "Audio/AudioDecoder.h"
#include "Transcription/Whisper/MelSpectrogram.h"
#include "Transcription/Whisper/ModelDimensions.h"
#include "Transcription/Whisper/WhisperError.h"
#include "Transcription/Whisper/WhisperModel.h"
#include "Transcription/Whisper/WhisperPipeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <exception>

namespace {

// Reads a command line, transcribes each named recording with one pipeline and prints one compact
// JSON object per file. The parsed options become decoding options that hold for the whole run,
// and each decoded file passes through them in the order given. When an output folder is named, a
// second model loaded from the same checkpoint also writes the mel and encoder values of each file
// before that file is transcribed. Failures are thrown up to the entry point, which turns them
// into a message and an exit code.
struct Options
{
    QString folder;
    QString tokenizer;
    std::optional<QString> language;
    bool timestamps = false;
    bool fallback = false;
    QString encoderOut;
    QStringList files;
};

std::optional<Options> parse(const QStringList &arguments)
{
    Options options;
    // Starts at 1 because the first argument is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // An option that needs a value but stands last matches none of the value branches, falls
        // through to the "--" test and so ends the parse.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--tokenizer") && hasValue)
            options.tokenizer = arguments[++i];
        else if (argument == QLatin1String("--language") && hasValue) {
            const QString code = arguments[++i];
            // "auto" leaves the language unset, which decodingOptions turns into detection; a code
            // such as "pl" is kept and turns detection off.
            if (code != QLatin1String("auto"))
                options.language = code;
        } else if (argument == QLatin1String("--timestamps"))
            options.timestamps = true;
        else if (argument == QLatin1String("--fallback"))
            options.fallback = true;
        else if (argument == QLatin1String("--encoder-out") && hasValue)
            options.encoderOut = arguments[++i];
        else if (argument.startsWith(QLatin1String("--")))
            return std::nullopt;
        else if (options.folder.isEmpty())
            options.folder = argument;
        else
            options.files << argument;
    }
    // The first plain argument is the folder and the later ones are files, so "model a.wav b.wav"
    // gives one folder and two files, while "model" alone is refused.
    if (options.folder.isEmpty() || options.files.isEmpty())
        return std::nullopt;
    // Filled in only after the loop, since the folder may come after other options.
    if (options.tokenizer.isEmpty())
        options.tokenizer = QDir(options.folder).filePath("tokenizer.json");
    return options;
}

Whisper::DecodingOptions decodingOptions(const Options &options)
{
    Whisper::DecodingOptions decoding;
    decoding.language = options.language;
    decoding.detectLanguage = !options.language;
    decoding.withoutTimestamps = !options.timestamps;
    // Clearing the three thresholds along with the fall-back count leaves one greedy pass whose
    // result no quality rule can replace or drop. With --fallback the defaults of DecodingOptions
    // stay untouched.
    if (!options.fallback) {
        decoding.temperatureFallbacks = 0;
        decoding.compressionRatioThreshold.reset();
        decoding.logProbThreshold.reset();
        decoding.noSpeechThreshold.reset();
    }
    return decoding;
}

void writeFloats(const QString &path, const std::vector<float> &values)
{
    QFile file(path);
    // The file holds bare floats in the machine's byte order, with no header or shape, so a reader
    // has to know the dimensions. A short write counts as a failure just as a failed open does.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char *>(values.data()),
                   static_cast<qint64>(values.size() * sizeof(float))) !=
            static_cast<qint64>(values.size() * sizeof(float)))
        throw std::runtime_error("cannot write " + path.toStdString());
}

// The first window's log-mel and encoder output, as the pipeline computes them.
class WindowDump
{
public:
    explicit WindowDump(const QString &folder)
        : m_dims(Whisper::ModelDimensions::load(QDir(folder).filePath("config.json")))
        , m_model(m_dims, QDir(folder).filePath("model.safetensors"), 0, Whisper::bestIsa(),
                  Whisper::Arithmetic::chosen())
        , m_mel(m_dims.melBins)
    {}

    void write(const std::vector<float> &samples, const QString &stem) const
    {
        constexpr std::size_t windowSamples = 480'000;
        // Starts as silence so that a short recording is padded: 5 s at 16 kHz fill 80,000 of the
        // 480,000 samples and the other 400,000 stay zero. A longer one is cut after 30 s.
        std::vector<float> window(windowSamples, 0.0f);
        std::copy_n(samples.begin(), std::min(samples.size(), windowSamples), window.begin());
        const std::vector<float> mel =
            Whisper::RecordingMel(m_mel, samples, windowSamples).window(window);
        writeFloats(stem + ".mel.f32", mel);
        writeFloats(stem + ".encoder.f32", m_model.encode(mel));
    }

private:
    // Has to stay the first member: members are initialised in declaration order, and both the
    // model and the mel transform are built from these dimensions.
    Whisper::ModelDimensions m_dims;
    Whisper::WhisperModel m_model;
    Whisper::MelSpectrogram m_mel;
};

QJsonObject transcribed(Whisper::Pipeline &pipeline, const Whisper::DecodingOptions &decoding,
                        const QString &path, const std::vector<float> &samples)
{
    const PassJson pass = PassJson::of(pipeline.transcribe(samples, decoding, {}));
    return QJsonObject{{"file", QFileInfo(path).fileName()},
                       {"language", pass.language},
                       {"segments", pass.segments}};
}

int run(const Options &options)
{
    // Created once and reused, so the cost of loading the model isn't paid again for each file.
    const auto pipeline =
        Whisper::createPipeline({options.folder, options.tokenizer, 0, QString()});
    // Stays empty without --encoder-out, which spares loading the checkpoint a second time.
    std::optional<WindowDump> dump;
    if (!options.encoderOut.isEmpty()) {
        QDir().mkpath(options.encoderOut);
        dump.emplace(options.folder);
    }
    const Whisper::DecodingOptions decoding = decodingOptions(options);
    for (const QString &path : options.files) {
        const AudioDecoder::Decoded audio = AudioDecoder::decode16kMonoBlocking(path);
        // Only the last suffix is dropped from the name: "talk.en.wav" gives "talk.en.mel.f32" and
        // "talk.en.encoder.f32".
        if (dump)
            dump->write(audio.samples,
                        QDir(options.encoderOut).filePath(QFileInfo(path).completeBaseName()));
        const QJsonObject line = transcribed(*pipeline, decoding, path, audio.samples);
        std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
        // Flushed per file, so a reader on a pipe gets each result at once and the finished lines
        // survive if a later file throws.
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parse(app.arguments());
    if (!options) {
        std::fprintf(stderr,
                     "usage: bench_whisper_parity FOLDER [--tokenizer FILE] [--language "
                     "CODE|auto] [--timestamps] [--fallback] [--encoder-out DIR] FILE...\n");
        // 2 means the command line was not understood; 1, below, means that loading, decoding or
        // writing failed.
        return 2;
    }
    try {
        return run(*options);
    } catch (const Whisper::Error &error) {
        std::fprintf(stderr, "%s\n", error.what());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}
