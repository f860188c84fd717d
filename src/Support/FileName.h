#pragma once

#include <QByteArray>
#include <QString>

// File names as the bytes the system gives. A name need not be UTF-8 (an
// old archive's Latin-2 names), and Qt's own decoding turns such bytes into
// U+FFFD, which names no file. Here each byte of the name that is not part
// of UTF-8 text becomes one character of a private range (U+EF80 to
// U+EFFF, which are escaped too when the name spells them), and encode()
// gives back the very bytes. Valid UTF-8 names decode as Qt decodes them.
namespace FileName {

QString decode(const QByteArray &bytes);
QByteArray encode(const QString &name);

} // namespace FileName
