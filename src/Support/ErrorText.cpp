#include "Support/ErrorText.h"

#include "Support/UserError.h"

#include <QCoreApplication>

QString errorLogText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString errorStoredText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UserError &e) {
        return e.storedMessage();
    } catch (...) {
        return errorUserText(error);
    }
}

QString errorUserText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UserError &e) {
        return e.userMessage();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QCoreApplication::translate("ErrorText", "Nieznany błąd.");
    }
}
