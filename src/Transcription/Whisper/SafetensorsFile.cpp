/*
 * Maps a safetensors file into memory and hands out its tensors as F16 pointers or F32 copies. The
 * constructor maps the file and has parseHeader turn the JSON header into a table of tensors,
 * whose pointers lead into the mapping; that table does not change afterwards. Each typed access
 * goes through checked, then either reads the mapping or, for F32 data wanted as F16, goes to
 * narrowed, which keeps converted copies under a lock. Pointers handed out therefore last only as
 * long as the object.
 */
#include "Transcription/Whisper/SafetensorsFile.h"

#include "Support/RegularFile.h"
#include "Transcription/Whisper/WhisperError.h"

#include <QCoreApplication>
#include <QFloat16>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Whisper {
namespace {

// Returns the error instead of throwing it, so that the throw stays visible at the place of the
// check. The reason goes into both texts, the path only into the untranslated one.
Error malformed(const QString &path, const std::string &why)
{
    return Error(QCoreApplication::translate("Whisper", "Plik modelu jest uszkodzony (%1).")
                     .arg(QString::fromStdString(why)),
                 "Malformed safetensors file " + path.toStdString() + ": " + why);
}

// A JSON number that can stand for a size: whole and not negative.
bool isCount(double value)
{
    // NaN fails the first comparison and infinity the last. The limit lies below 2^53, so a double
    // still holds each whole number up to it exactly and the casts to integers lose nothing.
    return value >= 0 && value == std::floor(value) && value < 9.0e15;
}

// Bytes per element; 0 marks a type not known here, which parseHeader refuses.
std::size_t dtypeSize(const std::string &dtype)
{
    if (dtype == "F16" || dtype == "BF16" || dtype == "I16" || dtype == "U16")
        return 2;
    if (dtype == "F32" || dtype == "I32" || dtype == "U32")
        return 4;
    if (dtype == "F64" || dtype == "I64" || dtype == "U64")
        return 8;
    if (dtype == "I8" || dtype == "U8" || dtype == "BOOL")
        return 1;
    return 0;
}

} // namespace

SafetensorsFile::SafetensorsFile(const QString &path)
    : m_path(path)
{
    // A FIFO or a folder in the file's place is refused, never waited on.
    RegularFile file(path);
    if (!file.isOpen())
        throw Error(QCoreApplication::translate("Whisper", "Nie można otworzyć pliku modelu."),
                    "Cannot open " + path.toStdString() + " as a regular file");
    // The first 8 bytes hold the header's length; having them also keeps m_size - 8 in parseHeader
    // from wrapping below zero.
    if (file.size() < 8)
        throw malformed(path, "file shorter than its header");
    m_size = static_cast<std::size_t>(file.size());
    // From here the descriptor belongs to this object. A constructor that throws never runs its
    // destructor, so each failure below has to close it by hand.
    m_fd = file.release();
    void *mapped = ::mmap(nullptr, m_size, PROT_READ, MAP_SHARED, m_fd, 0);
    if (mapped == MAP_FAILED) {
        ::close(m_fd);
        m_fd = -1;
        throw Error(QCoreApplication::translate("Whisper", "Nie można odczytać pliku modelu."),
                    "Cannot map " + path.toStdString());
    }
    m_base = static_cast<std::byte *>(mapped);
    try {
        parseHeader();
    } catch (...) {
        ::munmap(m_base, m_size);
        ::close(m_fd);
        throw;
    }
}

SafetensorsFile::~SafetensorsFile()
{
    ::munmap(m_base, m_size);
    ::close(m_fd);
}

void SafetensorsFile::parseHeader()
{
    std::uint64_t headerSize = 0;
    std::memcpy(&headerSize, m_base, 8); // little-endian on every target we build for
    // Compared by subtraction, as 8 + headerSize could wrap around for a huge value and pass.
    if (headerSize > m_size - 8)
        throw malformed(m_path, "header longer than the file");
    // Wraps the mapped bytes without copying them; the mapping outlives the parse.
    const QByteArray json = QByteArray::fromRawData(reinterpret_cast<const char *>(m_base) + 8,
                                                    static_cast<qsizetype>(headerSize));
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isObject())
        throw malformed(m_path, "header is not a JSON object");
    // Tensor offsets count from the end of the header, not from the start of the file.
    const std::size_t dataBegin = 8 + static_cast<std::size_t>(headerSize);
    const std::size_t dataSize = m_size - dataBegin;
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() == QLatin1String("__metadata__"))
            continue;
        const std::string name = it.key().toStdString();
        if (!it.value().isObject())
            throw malformed(m_path, "entry of " + name + " is not an object");
        const QJsonObject entry = it.value().toObject();
        Tensor tensor;
        tensor.dtype = entry.value("dtype").toString().toStdString();
        const std::size_t elementSize = dtypeSize(tensor.dtype);
        if (elementSize == 0)
            throw malformed(m_path, "unknown dtype of " + name);
        // Checked before multiplying, so that no product can wrap around.
        constexpr std::uint64_t mostElements = std::uint64_t(1) << 40;
        const QJsonValue shape = entry.value("shape");
        if (!shape.isArray())
            throw malformed(m_path, "bad shape of " + name);
        // An empty shape is a scalar and keeps the count of 1.
        std::uint64_t count = 1;
        for (const QJsonValue dim : shape.toArray()) {
            // Anything but a number becomes -1, which isCount refuses.
            const double value = dim.toDouble(-1);
            // Keeps the running count within 2^40: after a dimension of 2^20, one of 2^21 is
            // refused because 2^20 exceeds 2^40 / 2^21 = 2^19. A zero dimension skips the division
            // and makes the count 0 for good. With at most 8 bytes per element, the size computed
            // below stays far within 64 bits.
            if (!isCount(value) || (value > 0 && double(count) > double(mostElements) / value))
                throw malformed(m_path, "bad shape of " + name);
            tensor.shape.push_back(static_cast<std::int64_t>(value));
            count *= static_cast<std::uint64_t>(value);
        }
        // A missing or wrongly typed entry gives an empty array, caught by the size check.
        const QJsonArray offsets = entry.value("data_offsets").toArray();
        if (offsets.size() != 2)
            throw malformed(m_path, "bad offsets of " + name);
        const double begin = offsets.at(0).toDouble(-1), end = offsets.at(1).toDouble(-1);
        // The upper limit is what keeps every later read of the tensor inside the mapping.
        if (!isCount(begin) || !isCount(end) || end < begin || end > static_cast<double>(dataSize))
            throw malformed(m_path, "offsets of " + name + " outside the file");
        tensor.byteSize = static_cast<std::size_t>(end) - static_cast<std::size_t>(begin);
        // An F16 tensor of shape [2, 3] must span exactly 6 * 2 = 12 bytes. Readers rely on this
        // when they derive their element count from byteSize.
        if (tensor.byteSize != count * elementSize)
            throw malformed(m_path, "size of " + name + " does not match its shape");
        tensor.data = m_base + dataBegin + static_cast<std::size_t>(begin);
        m_tensors.emplace(name, std::move(tensor));
    }
}

// The shape must match in order as well as in size: [2, 3] does not pass for [3, 2]. The reference
// stays valid as long as the object, since the table is filled only during construction.
const SafetensorsFile::Tensor &
SafetensorsFile::checked(const std::string &name, const std::vector<std::int64_t> &shape) const
{
    const auto it = m_tensors.find(name);
    if (it == m_tensors.end())
        throw Error(QCoreApplication::translate("Whisper", "W pliku modelu brakuje tensora %1.")
                        .arg(QString::fromStdString(name)),
                    "Missing tensor " + name);
    if (it->second.dtype != "F16" && it->second.dtype != "F32")
        throw Error(
            QCoreApplication::translate("Whisper", "Tensor %1 ma nieobsługiwany typ danych %2.")
                .arg(QString::fromStdString(name), QString::fromStdString(it->second.dtype)),
            "Tensor " + name + " has dtype " + it->second.dtype + ", expected F16 or F32");
    if (it->second.shape != shape)
        throw Error(QCoreApplication::translate("Whisper", "Tensor %1 ma nieoczekiwany rozmiar.")
                        .arg(QString::fromStdString(name)),
                    "Tensor " + name + " has an unexpected shape");
    return it->second;
}

const std::uint16_t *SafetensorsFile::halfTensor(const std::string &name,
                                                 const std::vector<std::int64_t> &shape) const
{
    const Tensor &tensor = checked(name, shape);
    if (tensor.dtype == "F32")
        return narrowed(name, tensor);
    // Offsets are only guaranteed to be element aligned by the writer; F16 needs 2.
    if (reinterpret_cast<std::uintptr_t>(tensor.data) % alignof(std::uint16_t) != 0)
        throw malformed(m_path, "misaligned tensor " + name);
    return reinterpret_cast<const std::uint16_t *>(tensor.data);
}

// The lock is held through the conversion, so threads asking for the same tensor at once convert
// it a single time and the later ones find the copy. The returned pointer survives later
// insertions, because a std::map does not move its elements and a stored copy is not changed.
const std::uint16_t *SafetensorsFile::narrowed(const std::string &name, const Tensor &tensor) const
{
    const std::lock_guard lock(m_narrowedLock);
    if (const auto found = m_narrowed.find(name); found != m_narrowed.end())
        return found->second.data();
    const std::size_t count = tensor.byteSize / sizeof(float);
    std::vector<float> values(count);
    std::memcpy(values.data(), tensor.data, tensor.byteSize); // F32 offsets need not be aligned
    constexpr float largestHalf = 65504.0f;
    // A finite value such as 70000 would turn into infinity in F16, so it is refused; infinities
    // and NaN pass, as F16 can express them. Throwing before the emplace leaves no copy behind.
    for (const float value : values)
        if (std::isfinite(value) && std::fabs(value) > largestHalf)
            throw Error(
                QCoreApplication::translate(
                    "Whisper", "Tensor %1 ma wartości poza zakresem obsługiwanym przez silnik.")
                    .arg(QString::fromStdString(name)),
                "Tensor " + name + " holds values beyond the F16 range");
    std::vector<std::uint16_t> halves(count);
    // The conversion writes through a qfloat16 pointer into 16-bit integers, which needs equal
    // sizes.
    static_assert(sizeof(qfloat16) == sizeof(std::uint16_t));
    qFloatToFloat16(reinterpret_cast<qfloat16 *>(halves.data()), values.data(),
                    static_cast<qsizetype>(count));
    return m_narrowed.emplace(name, std::move(halves)).first->second.data();
}

std::vector<float> SafetensorsFile::floatTensor(const std::string &name,
                                                const std::vector<std::int64_t> &shape) const
{
    const Tensor &tensor = checked(name, shape);
    // Copied straight from the mapping, without narrowed: values beyond the F16 range come through
    // unchanged, and no F16 copy is made or kept.
    if (tensor.dtype == "F32") {
        std::vector<float> values(tensor.byteSize / sizeof(float));
        std::memcpy(values.data(), tensor.data, tensor.byteSize);
        return values;
    }
    // Goes through halfTensor for its alignment check; the type is F16 here, so it returns the
    // mapped data.
    const std::uint16_t *half = halfTensor(name, shape);
    std::vector<float> values(tensor.byteSize / sizeof(std::uint16_t));
    qFloatFromFloat16(values.data(), reinterpret_cast<const qfloat16 *>(half),
                      static_cast<qsizetype>(values.size()));
    return values;
}

// An unknown name or an empty tensor is ignored. Pointers into the mapping remain usable: a later
// read brings the pages back from the file. Copies made by narrowed are not freed.
void SafetensorsFile::release(const std::string &name) const
{
    const auto it = m_tensors.find(name);
    if (it == m_tensors.end() || it->second.byteSize == 0)
        return;
    const long page = ::sysconf(_SC_PAGESIZE);
    const auto begin = reinterpret_cast<std::uintptr_t>(it->second.data);
    // The start is rounded up and the end down, so that pages shared with neighbouring tensors
    // stay. With 4096-byte pages, a tensor over addresses 5000 to 20000 gives 8192 to 16384, two
    // pages.
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = (begin + it->second.byteSize) / page * page;
    // A tensor that covers no whole page, such as 5000 to 6000, gives 8192 and 4096; without this
    // test the length would wrap around.
    if (last > first)
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
}

} // namespace Whisper
