/*
 * decode() walks the bytes with sequenceAt(): a good UTF-8 sequence becomes its character, and a
 * byte that starts none becomes one escape character. encode() goes the other way, writing the
 * runs between escapes as UTF-8 and each escape as its single byte. The round trip holds because
 * decode() also escapes sequences that spell an escape, so an escape in its result stands for one
 * raw byte.
 */
#include "Support/FileName.h"

namespace FileName {

namespace {

// Adding a raw byte gives its escape and subtracting gives it back: 0xB1 becomes U+EFB1. Bytes
// below 0x80 are valid UTF-8 alone, so escapes start at U+EF80.
constexpr char16_t escapeBase = 0xEF00;

bool isEscape(char32_t scalar)
{
    return scalar >= 0xEF80 && scalar <= 0xEFFF;
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The scalar of the UTF-8 sequence at `at` and its length; length 0 when
// the bytes there are not one (bad lead, cut short, overlong, a surrogate,
// beyond U+10FFFF).
std::pair<char32_t, int> sequenceAt(const QByteArray &bytes, qsizetype at)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    int length = 0;
    char32_t scalar = 0;
    char32_t least = 0;
    if (lead < 0x80)
        return {lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2, scalar = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, scalar = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, scalar = lead & 0x07, least = 0x10000;
    } else {
        return {0, 0};
    }
    if (at + length > bytes.size())
        return {0, 0};
    for (int i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at + i]);
        if (!isContinuation(byte))
            return {0, 0};
        scalar = (scalar << 6) | (byte & 0x3F);
    }
    // `least` catches overlong forms: E0 80 AF yields 0x2F, below 0x800.
    if (scalar < least || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF))
        return {0, 0};
    return {scalar, length};
}

} // namespace

QString decode(const QByteArray &bytes)
{
    QString name;
    name.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const auto [scalar, length] = sequenceAt(bytes, at);
        // A spelled-out U+EF80 (EE BE 80) becomes U+EFEE, U+EFBE, U+EF80, one escape per byte.
        if (length == 0 || isEscape(scalar)) {
            // Only this byte: the next may begin a good sequence.
            name.append(QChar(char16_t(escapeBase + static_cast<unsigned char>(bytes[at]))));
            ++at;
            continue;
        }
        name.append(QChar::fromUcs4(scalar));
        at += length;
    }
    return name;
}

QByteArray encode(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype plain = 0;
    for (qsizetype at = 0; at < name.size(); ++at) {
        const char16_t unit = name.at(at).unicode();
        if (!isEscape(unit))
            continue;
        // Surrogates are not escapes, so a run never splits a pair.
        bytes += QStringView(name).mid(plain, at - plain).toUtf8();
        bytes += char(unit - escapeBase);
        plain = at + 1;
    }
    bytes += QStringView(name).mid(plain).toUtf8();
    return bytes;
}

} // namespace FileName
