#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Whisper {

// A read-only mapping of a safetensors file. Every tensor's offsets and shape
// are checked against the file before any data is handed out, so a damaged
// file fails here and never makes a reader run past the mapping.
class SafetensorsFile
{
public:
    struct Tensor
    {
        std::string dtype;
        std::vector<std::int64_t> shape;
        const std::byte *data = nullptr;
        std::size_t byteSize = 0;
    };

    // Throws Whisper::Error when the file cannot be mapped or is malformed.
    explicit SafetensorsFile(const QString &path);
    ~SafetensorsFile();
    SafetensorsFile(const SafetensorsFile &) = delete;
    SafetensorsFile &operator=(const SafetensorsFile &) = delete;

    bool contains(const std::string &name) const { return m_tensors.count(name) != 0; }
    // The tensor in F16: mapped when the file holds it so, narrowed once to
    // the nearest F16 values (kept as long as the file) when it holds F32.
    // Throws Whisper::Error when the tensor is absent, of another type, not of
    // `shape`, or holds F32 values beyond F16's range. Thread-safe.
    const std::uint16_t *halfTensor(const std::string &name,
                                    const std::vector<std::int64_t> &shape) const;
    // Checks what halfTensor checks but the values' range, reading no data.
    void checkTensor(const std::string &name, const std::vector<std::int64_t> &shape) const
    {
        checked(name, shape);
    }
    // The tensor's values in F32, exact for both types; throws as halfTensor.
    std::vector<float> floatTensor(const std::string &name,
                                   const std::vector<std::int64_t> &shape) const;
    const std::map<std::string, Tensor> &tensors() const { return m_tensors; }

    // Tells the kernel that the pages of a tensor will not be read again soon.
    void release(const std::string &name) const;

private:
    void parseHeader();
    const Tensor &checked(const std::string &name, const std::vector<std::int64_t> &shape) const;
    const std::uint16_t *narrowed(const std::string &name, const Tensor &tensor) const;

    QString m_path;
    int m_fd = -1;
    std::byte *m_base = nullptr;
    std::size_t m_size = 0;
    std::map<std::string, Tensor> m_tensors;
    mutable std::mutex m_narrowedLock;
    mutable std::map<std::string, std::vector<std::uint16_t>> m_narrowed; // under m_narrowedLock
};

} // namespace Whisper
