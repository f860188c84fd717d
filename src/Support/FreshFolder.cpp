/*
 * Builds a path pattern from base, prefix and process id, and returns the path of the folder
 * mkdtemp made from it.
 */
#include "Support/FreshFolder.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

QString makeFreshFolder(const QString &base, const QString &prefix)
{
    // mkdtemp replaces the X's in this buffer, so it must be writable and holds the real path
    // afterwards.
    QByteArray pattern =
        QFile::encodeName(base + QLatin1Char('/') + prefix +
                          QStringLiteral("-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(std::string("cannot create a folder in ") +
                                 QFile::encodeName(base).toStdString() + ": " +
                                 std::strerror(errno));
    return QFile::decodeName(pattern);
}
