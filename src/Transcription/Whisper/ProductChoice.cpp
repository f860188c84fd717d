/*
 * Sorts encoder weights into products by name, times two ways of running a product against each
 * other, and stores the products won by oneDNN as a JSON array of names. A caller builds the key
 * with processorKey, asks kept for a choice, and when there is none measures with oneDnnFaster and
 * passes the result to keep under the same key. productName links both directions, since kept
 * recognises just the names it produces.
 */
#include "Transcription/Whisper/ProductChoice.h"

#include "Transcription/Whisper/KeptMeasure.h"
#include "Transcription/Whisper/OneDnnProducts.h"

#include <QJsonArray>

#include <algorithm>
#include <limits>

namespace Whisper {

namespace {

// kept searches this list, so a product left out of it could be written by keep but would make the
// whole entry unreadable.
constexpr EncoderProduct allProducts[] = {EncoderProduct::conv1, EncoderProduct::conv2,
                                          EncoderProduct::attention, EncoderProduct::fc1,
                                          EncoderProduct::fc2};

} // namespace

// Matches a part of the name with its dots, so "layers.0.fc1.weight" gives fc1 at any depth, and
// weight and bias fall under the same product.
std::optional<EncoderProduct> encoderProductOf(const std::string &weightName)
{
    const auto has = [&](const char *part) { return weightName.find(part) != std::string::npos; };
    if (has(".conv1."))
        return EncoderProduct::conv1;
    if (has(".conv2."))
        return EncoderProduct::conv2;
    if (has(".fc1."))
        return EncoderProduct::fc1;
    if (has(".fc2."))
        return EncoderProduct::fc2;
    if (has("_proj."))
        return EncoderProduct::attention;
    return std::nullopt;
}

// These texts are also what the file stores: renaming one makes kept turn down entries written
// with the old name.
const char *productName(EncoderProduct product)
{
    switch (product) {
    case EncoderProduct::conv1:
        return "conv1";
    case EncoderProduct::conv2:
        return "conv2";
    case EncoderProduct::attention:
        return "q/k/v/out";
    case EncoderProduct::fc1:
        return "fc1";
    case EncoderProduct::fc2:
        return "fc2";
    }
    return "?";
}

std::string ProductChoice::processorKey(EncoderArithmetic path, Isa isa, int threads)
{
    return KeptMeasure::processorName() + " | encoder " + encoderName(path) + " | kernels " +
           isaName(isa) + " r" + std::to_string(kernelsRevision) + " | oneDNN " + oneDnnIsa() +
           " | threads " + std::to_string(threads);
}

std::optional<ProductChoice::ByOneDnn> ProductChoice::kept(const QString &file,
                                                           const std::string &key)
{
    const QJsonValue entry = KeptMeasure::read(file, key);
    // An empty array passes and means that oneDNN serves no product, which differs from having no
    // choice at all.
    if (!entry.isArray())
        return std::nullopt;
    ByOneDnn choice;
    for (const QJsonValue &name : entry.toArray()) {
        const auto found =
            std::find_if(std::begin(allProducts), std::end(allProducts), [&](EncoderProduct p) {
                return name.toString() == QLatin1String(productName(p));
            });
        if (found == std::end(allProducts))
            return std::nullopt; // written by another version: measured again
        choice.insert(*found);
    }
    return choice;
}

void ProductChoice::keep(const QString &file, const std::string &key, const ByOneDnn &choice)
{
    QJsonArray names;
    for (const EncoderProduct product : choice)
        names.append(QString::fromLatin1(productName(product)));
    KeptMeasure::write(file, key, names);
}

bool ProductChoice::oneDnnFaster(const Timer &ours, const Timer &theirs, int rounds)
{
    // Starting from infinity, zero rounds compare infinity with infinity and leave the product
    // with our kernels.
    double bestOurs = std::numeric_limits<double>::infinity(), bestTheirs = bestOurs;
    ours(); // warm: caches, oneDNN's primitive
    theirs();
    // The two alternate within a round, so a slow spell of the machine tends to hit both, and the
    // minimum drops the disturbed runs.
    for (int i = 0; i < rounds; ++i) {
        bestOurs = std::min(bestOurs, ours());
        bestTheirs = std::min(bestTheirs, theirs());
    }
    // With ours at 10 ms, theirs must take less than 9.8 ms to win.
    return bestTheirs < 0.98 * bestOurs;
}

std::string ProductChoice::text(const ByOneDnn &choice)
{
    std::string out;
    for (const EncoderProduct product : choice)
        out += (out.empty() ? "" : ", ") + std::string(productName(product));
    return out.empty() ? "none" : out;
}

} // namespace Whisper
