/*
 * Turns the text entries of a build-information map into typed values and decides from them
 * whether update checks can run. The readers take their entries through stringValue, so an absent
 * entry and one of another type both come out as nothing. isConfigured joins the tests of feed
 * address, key and build number, while versionString uses the same number parsing for display. No
 * state is kept between calls.
 */
#include "App/AppUpdaterConfiguration.h"

namespace AppUpdaterConfiguration {

namespace {

// Narrower than QString::trimmed(): a line break stays in the text, so "57\n" is later refused as
// a build number.
QString trimmedSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<QString> stringValue(const QVariantMap &info, const char *key)
{
    const QVariant value = info.value(QLatin1String(key));
    // The type is compared, not converted: an entry holding the integer 57 gives nothing.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<QUrl> webURL(const QString &text)
{
    const QUrl url(trimmedSpacesAndTabs(text), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QString> publicKey(const QVariantMap &info)
{
    const std::optional<QString> raw = stringValue(info, publicKeyKey);
    if (!raw)
        return std::nullopt;
    const QString key = raw->trimmed();
    if (key.isEmpty() || key == QLatin1String("REPLACE_ME") || key.startsWith(QLatin1String("$(")))
        return std::nullopt;
    return key;
}

std::optional<QByteArray> publicKeyBytes(const QVariantMap &info)
{
    const std::optional<QString> key = publicKey(info);
    if (!key)
        return std::nullopt;
    // With this option a character outside the base64 alphabet fails the whole decoding instead of
    // being skipped.
    const auto decoded =
        QByteArray::fromBase64Encoding(key->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32)
        return std::nullopt;
    return decoded.decoded;
}

std::optional<qint64> buildNumber(const QVariantMap &info)
{
    const std::optional<QString> raw = stringValue(info, buildNumberKey);
    if (!raw)
        return std::nullopt;
    const QString digits = trimmedSpacesAndTabs(*raw);
    // all_of accepts an empty range, so emptiness needs its own test. Signs are refused too: "+57"
    // gives nothing.
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    // Digits alone may still overflow: 9223372036854775808 is one above the largest qint64 and
    // gives nothing.
    bool fits = false;
    const qint64 number = digits.toLongLong(&fits);
    return fits ? std::optional<qint64>(number) : std::nullopt;
}

QString versionString(const QVariantMap &info)
{
    const std::optional<QString> version = stringValue(info, versionKey);
    QString text = version && !version->isEmpty() ? *version : QStringLiteral("?");
    if (const std::optional<qint64> build = buildNumber(info))
        text += QStringLiteral(" (%1)").arg(*build);
    return text;
}

bool isConfigured(const QVariantMap &info)
{
    const std::optional<QString> feed = stringValue(info, feedURLKey);
    if (!feed || !webURL(*feed))
        return false;
    if (!publicKeyBytes(info))
        return false;
    // An empty optional also differs from 1, so a build without a numeric build number passes,
    // while "01" is read as 1 and does not.
    return buildNumber(info) != 1;
}

} // namespace AppUpdaterConfiguration
