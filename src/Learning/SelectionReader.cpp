#include "Learning/SelectionReader.h"

#include "App/Log.h"
#include "Learning/EditWatcher.h"
#include "Learning/LearningLog.h"
#include "Output/Pasteboard.h"
#include "Output/TextOutput.h"

namespace {

struct Seen
{
    std::optional<QString> text;
    bool secure = false;
};

QString shown(const std::optional<QString> &bundleID)
{
    return bundleID.value_or(QStringLiteral("?"));
}

// The focused element's selection, read on the worker under the deadline.
QCoro::Task<std::optional<Seen>> readFocused(AXWorker *worker, qint64 pid)
{
    auto reading = EditWatcher::offMain<Seen>(
        *worker, SelectionReader::accessibilityDeadline, [pid](AXText &ax) -> Seen {
            const std::optional<AXElementRef> element = ax.focusedElement(pid);
            if (!element)
                return {};
            // A password's selection is never asked for.
            if (ax.isSecure(*element))
                return {std::nullopt, true};
            return {ax.selectedText(*element), false};
        });
    const std::optional<Seen> seen = co_await reading;
    co_return seen;
}

QCoro::Task<std::optional<QString>> copyWith(SelectionReader::Environment env)
{
    // The user's own clipboard, including what a delivery still means to put back.
    const PasteboardSnapshot users = env.output->takeOverClipboard();
    const qint64 noted = env.pasteboard->changeCount();
    auto posting = env.postCopy();
    const bool posted = co_await posting;
    if (!posted) {
        users.restore(*env.pasteboard);
        co_return std::nullopt;
    }
    const SelectionReader::Milliseconds deadline = env.now() + SelectionReader::copyWait;
    while (env.pasteboard->changeCount() == noted && env.now() < deadline) {
        auto sleeping = env.sleep(SelectionReader::copyPoll);
        co_await sleeping;
    }
    std::optional<QString> copied;
    if (env.pasteboard->changeCount() != noted)
        copied = SelectionReader::plainText(env.pasteboard->read());
    else
        qCInfo(Log::learning(), "Fix selection: the copy left the clipboard unchanged");
    users.restore(*env.pasteboard);
    co_return copied;
}

QCoro::Task<std::optional<QString>> readWith(SelectionReader::Environment env, FixTarget target)
{
    if (!env.isTrusted || !env.isTrusted())
        co_return std::nullopt;
    if (env.accessibility) {
        auto reading = readFocused(env.accessibility, target.pid);
        const std::optional<Seen> seen = co_await reading;
        if (seen && seen->secure) {
            qCInfo(Log::learning(), "Fix selection: a password field is focused in %s",
                   qUtf8Printable(shown(target.bundleID)));
            co_return std::nullopt;
        }
        if (seen && seen->text && !seen->text->trimmed().isEmpty())
            co_return seen->text;
    }
    if (SelectionReader::isExcluded(target.bundleID)) {
        qCInfo(Log::learning(), "Fix selection: no copy into %s",
               qUtf8Printable(shown(target.bundleID)));
        co_return std::nullopt;
    }
    auto copying = copyWith(std::move(env));
    std::optional<QString> copied = co_await copying;
    co_return copied;
}

} // namespace

SelectionReader::SelectionReader(Environment environment)
    : m_env(std::move(environment))
{}

QCoro::Task<std::optional<QString>> SelectionReader::read(FixTarget target)
{
    return readWith(m_env, std::move(target));
}

QCoro::Task<std::optional<QString>> SelectionReader::copySelection()
{
    return copyWith(m_env);
}

bool SelectionReader::isExcluded(const std::optional<QString> &bundleID)
{
    return bundleID && EditWatcher::excludedBundleIDs().contains(*bundleID);
}

std::optional<QString> SelectionReader::plainText(const PasteboardSnapshot &contents)
{
    for (const QString &type :
         {QString::fromLatin1(TextOutput::plainTextType), QStringLiteral("text/plain")}) {
        for (const PasteboardSnapshot::Item &item : contents.items) {
            for (const PasteboardSnapshot::Entry &entry : item) {
                if (entry.type == type)
                    return QString::fromUtf8(entry.data);
            }
        }
    }
    return std::nullopt;
}
