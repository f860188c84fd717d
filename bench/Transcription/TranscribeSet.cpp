// Our engine over a speech set (make-speech-set's set.json), one checkpoint
// folder, writing per utterance its text, language, time and each segment's
// tokens as JSON, for the accuracy tables against the reference runners
// (speech-set-tables): the F32 path, the product's own choices, each 8-bit form
// and a take's own frames, each set by the variables the program reads.
//
//   bench_transcribe_set --model=DIR --set=SET.json --out=OUT.json
//                        [--tokenizer=FILE] [--threads=N] [--detect] [--no-timestamps]
//                        [--audio-only] [--product-choice=FILE] [--only=NAME,...]
//
// The path is the one the program would take, or the one VELMORA_WHISPER_KERNELS and
// VELMORA_WHISPER_INT8 force. Greedy at temperature 0 without fallbacks, as the
// references run; --detect lets the model name the language (else the set's);
// --audio-only encodes only the 2 s blocks that hold audio; --product-choice
// keeps the processor's measured choices in FILE, as the program does.
#include "PassJson.h"
#include "Transcription/Whisper/WhisperError.h"
#include "Transcription/Whisper/WhisperPipeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

struct Options
{
    QString model, tokenizer, set, out, productChoice;
    QStringList only;
    int threads = 0;
    bool detect = false, timestamps = true, audioOnly = false;
};

// Gives nothing for an unknown argument or when the model, set or output is empty; main then
// prints the usage and returns 2. An option given twice keeps its last value.
std::optional<Options> parse(const QStringList &arguments)
{
    Options o;
    for (const QString &a : arguments.mid(1)) {
        // Everything after the first '=', later ones included: --out=a=b.json gives a=b.json.
        const QString value = a.section(QLatin1Char('='), 1);
        // Options with a value match together with their '=', so a bare --model is refused; the
        // switches must match whole, so --detect=1 is refused too.
        if (a.startsWith(QLatin1String("--model=")))
            o.model = value;
        else if (a.startsWith(QLatin1String("--tokenizer=")))
            o.tokenizer = value;
        else if (a.startsWith(QLatin1String("--set=")))
            o.set = value;
        else if (a.startsWith(QLatin1String("--out=")))
            o.out = value;
        else if (a.startsWith(QLatin1String("--product-choice=")))
            o.productChoice = value;
        else if (a.startsWith(QLatin1String("--only=")))
            o.only = value.split(QLatin1Char(','));
        else if (a.startsWith(QLatin1String("--threads=")))
            o.threads = value.toInt();
        else if (a == QLatin1String("--detect"))
            o.detect = true;
        else if (a == QLatin1String("--no-timestamps"))
            o.timestamps = false;
        else if (a == QLatin1String("--audio-only"))
            o.audioOnly = true;
        else
            return std::nullopt;
    }
    if (o.model.isEmpty() || o.set.isEmpty() || o.out.isEmpty())
        return std::nullopt;
    if (o.tokenizer.isEmpty())
        o.tokenizer = QDir(o.model).filePath(QStringLiteral("tokenizer.json"));
    return o;
}

// The samples of a 16-bit PCM mono WAV file at 16 kHz, as floats in [-1, 1).
std::vector<float> readWav(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString());
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        throw std::runtime_error(path.toStdString() + " is not a WAV file");
    // Copied with memcpy because a field may lie at any alignment. Neither reader checks its
    // offset: the loop's condition and the size tests below keep the reads inside the file.
    auto u32 = [&](qsizetype at) {
        std::uint32_t v = 0;
        std::memcpy(&v, bytes.constData() + at, 4);
        return v;
    };
    auto u16 = [&](qsizetype at) {
        std::uint16_t v = 0;
        std::memcpy(&v, bytes.constData() + at, 2);
        return v;
    };
    bool formatSeen = false;
    // Starts behind the 12 bytes of RIFF, size and WAVE. Each chunk opens with a 4-byte id and a
    // 4-byte size, and chunks of other kinds are stepped over.
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = u32(at + 4);
        const qsizetype body = at + 8;
        // A chunk claiming more bytes than the file holds ends the walk, so a cut-off recording is
        // an error and not a shorter utterance.
        if (body + size > bytes.size())
            break;
        if (id == "fmt ") {
            // The size is tested first, since the fields read after it reach up to byte 16 of the
            // chunk. Format tag 1 is plain PCM; the extensible tag is refused even if its samples
            // are 16-bit.
            if (size < 16 || u16(body) != 1 || u16(body + 2) != 1 || u32(body + 4) != 16000 ||
                u16(body + 14) != 16)
                throw std::runtime_error(path.toStdString() + ": not 16 kHz mono 16-bit PCM");
            // Samples are taken only after a checked format; a data chunk that comes before it is
            // skipped.
            formatSeen = true;
        } else if (id == "data" && formatSeen) {
            std::vector<float> samples(static_cast<std::size_t>(size / 2));
            for (std::size_t i = 0; i < samples.size(); ++i) {
                std::int16_t s = 0;
                std::memcpy(&s, bytes.constData() + body + 2 * static_cast<qsizetype>(i), 2);
                // Dividing by 32768 maps -32768 to exactly -1, 16384 to 0.5 and 32767 to just
                // under 1.
                samples[i] = static_cast<float>(s) / 32768.0f;
            }
            return samples;
        }
        // Chunks are padded to an even length, and the size leaves the padding out: a chunk at 36
        // with size 5 is followed by one at 36 + 8 + 5 + 1 = 50.
        at = body + size + (size & 1);
    }
    throw std::runtime_error(path.toStdString() + ": no PCM data");
}

// The set's entries in their order, or just those named by --only; a name there that matches no
// entry is ignored.
QJsonArray utterances(const Options &o)
{
    QFile file(o.set);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + o.set.toStdString());
    QJsonArray chosen;
    for (const QJsonValue &entry : QJsonDocument::fromJson(file.readAll()).array())
        if (o.only.isEmpty() || o.only.contains(entry[QLatin1String("name")].toString()))
            chosen.append(entry);
    return chosen;
}

void writeJson(const QString &path, const QJsonObject &object)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(QJsonDocument(object).toJson(QJsonDocument::Compact)) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

QJsonObject transcribed(Whisper::Pipeline &pipeline, const QJsonValue &entry, const Options &o)
{
    Whisper::DecodingOptions decoding;
    if (!o.detect)
        decoding.language = entry[QLatin1String("language")].toString();
    decoding.withoutTimestamps = !o.timestamps;
    decoding.temperatureFallbacks = 0;
    decoding.encodeAudioOnly = o.audioOnly;
    // A relative path counts from the working directory, not from the set's folder. Reading comes
    // before the timer starts, so "ms" leaves the disk out but includes building the PassJson.
    const std::vector<float> samples = readWav(entry[QLatin1String("file")].toString());
    QElapsedTimer timer;
    timer.start();
    const PassJson pass = PassJson::of(pipeline.transcribe(samples, decoding, {}));
    return {{QStringLiteral("text"), pass.text},
            {QStringLiteral("language"), pass.language},
            {QStringLiteral("segments"), pass.segments},
            {QStringLiteral("ms"), static_cast<double>(timer.elapsed())}};
}

// One pipeline serves all the utterances. The output is written after the last of them, so an
// exception on the way leaves an earlier output file as it was.
void transcribeAll(const Options &o, const QJsonArray &entries)
{
    // Filled by position, so these values must follow the order of the structure's fields.
    Whisper::PipelineConfiguration configuration{o.model, o.tokenizer, o.threads, o.productChoice};
    const std::unique_ptr<Whisper::Pipeline> pipeline = Whisper::createPipeline(configuration);
    QJsonObject all;
    for (const QJsonValue &entry : entries) {
        const QString name = entry[QLatin1String("name")].toString();
        const QJsonObject result = transcribed(*pipeline, entry, o);
        std::fprintf(stderr, "%s (%.0f ms): %s\n", qPrintable(name),
                     result[QLatin1String("ms")].toDouble(),
                     qPrintable(result[QLatin1String("text")].toString().left(80)));
        // Keyed by name: a repeated name replaces the earlier result, and QJsonObject keeps its
        // keys sorted, so the output does not follow the set's order.
        all.insert(name, result);
    }
    writeJson(o.out, all);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parse(app.arguments());
    if (!options) {
        std::fprintf(stderr,
                     "usage: bench_transcribe_set --model=DIR --set=SET.json --out=OUT.json "
                     "[--tokenizer=FILE] [--threads=N] [--detect] [--no-timestamps] "
                     "[--audio-only] [--product-choice=FILE] [--only=NAME,...]\n");
        return 2;
    }
    try {
        // The set is read before the pipeline is created, so an unreadable set file fails without
        // waiting for a model.
        const QJsonArray entries = utterances(*options);
        transcribeAll(*options, entries);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_transcribe_set: %s\n", error.what());
        return 1;
    }
    return 0;
}
