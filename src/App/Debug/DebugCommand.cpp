#include "App/Debug/DebugCommand.h"

#include "App/Base/AppPaths.h"

#include <QFileInfo>

#include <functional>

namespace {

using Operands = QStringList;
using Rule = std::function<std::optional<DebugCommand>(const Operands &)>;

bool looksLikeSwitch(const QString &argument)
{
    return argument.startsWith(QLatin1String("--"));
}

// A usable first operand: present, not empty, not a switch.
std::optional<QString> firstOperand(const Operands &operands)
{
    if (operands.isEmpty() || operands.first().isEmpty() || looksLikeSwitch(operands.first())) {
        return std::nullopt;
    }
    return operands.first();
}

QUrl fileURL(const QString &path)
{
    return QUrl::fromLocalFile(QFileInfo(AppPaths::expandTilde(path)).absoluteFilePath());
}

// Case- and diacritic-insensitive, without a locale; "ł" has no
// decomposition, so it is mapped by hand.
QString foldSection(const QString &text)
{
    QString folded;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing) {
            folded.append(c);
        }
    }
    return folded.toCaseFolded().toLower().replace(QChar(0x0142), QLatin1Char('l'));
}

std::optional<STTEngine> engineNamed(const QString &name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("local") || lower == QLatin1String("whisper") ||
        lower == QLatin1String("parakeet")) {
        return STTEngine::local;
    }
    if (lower == QLatin1String("cloud") || lower == QLatin1String("elevenlabs")) {
        return STTEngine::elevenLabs;
    }
    return std::nullopt;
}

// The value after the option at `index`, when there is one that is no switch.
std::optional<QString> optionValue(const Operands &operands, qsizetype index)
{
    if (index + 1 >= operands.size() || looksLikeSwitch(operands[index + 1])) {
        return std::nullopt;
    }
    return operands[index + 1];
}

std::optional<DebugCommand> transcribe(const Operands &operands)
{
    const auto file = firstOperand(operands);
    if (!file) {
        return std::nullopt;
    }
    DebugCommand::Transcribe command{fileURL(*file), false, std::nullopt, std::nullopt};
    for (qsizetype i = 1; i < operands.size(); ++i) {
        const QString &option = operands[i];
        if (option == QLatin1String("--ai")) {
            command.ai = true;
        } else if (option == QLatin1String("--language")) {
            const auto value = optionValue(operands, i);
            if (!value) {
                return std::nullopt;
            }
            command.language = *value;
            ++i;
        } else if (option == QLatin1String("--engine")) {
            if (i + 1 >= operands.size()) {
                return std::nullopt;
            }
            command.engine = engineNamed(operands[i + 1]);
            if (!command.engine) {
                return std::nullopt;
            }
            ++i;
        }
    }
    return DebugCommand{command};
}

std::optional<DebugCommand> benchmark(const Operands &operands)
{
    const auto file = firstOperand(operands);
    if (!file) {
        return std::nullopt;
    }
    DebugCommand::Benchmark command{fileURL(*file), std::nullopt, std::nullopt};
    for (qsizetype i = 1; i < operands.size(); ++i) {
        const QString &option = operands[i];
        const bool isReference = option == QLatin1String("--reference");
        if (!isReference && option != QLatin1String("--language")) {
            continue;
        }
        const auto value = optionValue(operands, i);
        if (!value) {
            return std::nullopt;
        }
        if (isReference) {
            command.reference = fileURL(*value);
        } else {
            command.language = *value;
        }
        ++i;
    }
    return DebugCommand{command};
}

std::optional<DebugCommand> showWidget(const Operands &operands)
{
    if (operands.isEmpty()) {
        return std::nullopt;
    }
    const auto state = fromRawValue<WidgetDebugState>(operands.first());
    if (!state) {
        return std::nullopt;
    }
    return DebugCommand{DebugCommand::ShowWidget{*state}};
}

std::optional<DebugCommand> openSection(const Operands &operands)
{
    if (operands.isEmpty()) {
        return std::nullopt;
    }
    const auto section = fromRawValue<MainSection>(foldSection(operands.first()));
    if (!section) {
        return std::nullopt;
    }
    return DebugCommand{DebugCommand::OpenSection{*section}};
}

std::optional<DebugCommand> designPreview(const Operands &operands)
{
    const bool named = !operands.isEmpty() && !looksLikeSwitch(operands.first());
    return DebugCommand{
        DebugCommand::DesignPreview{named ? operands.first().toLower() : QString()}};
}

std::optional<DebugCommand> axProbe(const Operands &operands)
{
    return DebugCommand{DebugCommand::AxProbe{operands.contains(QStringLiteral("--show-text"))}};
}

std::optional<DebugCommand> watchPaste(const Operands &operands)
{
    const auto text = firstOperand(operands);
    if (!text) {
        return std::nullopt;
    }
    return DebugCommand{DebugCommand::WatchPaste{*text}};
}

std::optional<DebugCommand> meetingFromFiles(const Operands &operands)
{
    const auto me = firstOperand(operands);
    const auto them = operands.size() >= 2 ? firstOperand(operands.mid(1)) : std::nullopt;
    if (!me || !them) {
        return std::nullopt;
    }
    return DebugCommand{DebugCommand::MeetingFromFiles{fileURL(*me), fileURL(*them)}};
}

template<typename Case>
Rule plain()
{
    return [](const Operands &) { return DebugCommand{Case{}}; };
}

struct Switch
{
    const char *name;
    Rule rule;
    const char *usage;
};

const std::vector<Switch> &switches()
{
    static const std::vector<Switch> table{
        {"--transcribe", transcribe,
         "--transcribe <file> [--ai] [--language <code>] [--engine local|cloud]"},
        {"--show-widget", showWidget, "--show-widget recording|transcribing|enhancing"},
        {"--open-section", openSection,
         "--open-section pulpit|spotkania|notatki|historia|plik|slownik|modele|ustawienia"},
        {"--design-preview", designPreview, "--design-preview <target>"},
        {"--ax-probe", axProbe, "--ax-probe [--show-text]"},
        {"--watch-paste", watchPaste, "--watch-paste <text>"},
        {"--meeting-from-files", meetingFromFiles, "--meeting-from-files <me-file> <them-file>"},
        {"--benchmark", benchmark,
         "--benchmark <file> [--reference <text-file>] [--language <code>]"},
        {"--check", plain<DebugCommand::Check>(), "--check"},
        {"--reset-onboarding", plain<DebugCommand::ResetOnboarding>(), "--reset-onboarding"},
        {"--rebuild-search-index", plain<DebugCommand::RebuildSearchIndex>(),
         "--rebuild-search-index"},
        {"--mcp", plain<DebugCommand::Mcp>(), "--mcp"},
    };
    return table;
}

} // namespace

std::optional<DebugCommand> DebugCommand::parse(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        for (const Switch &candidate : switches()) {
            if (arguments[i] == QLatin1String(candidate.name)) {
                if (auto command = candidate.rule(arguments.mid(i + 1)))
                    return command;
                return DebugCommand{Malformed{QString::fromLatin1(candidate.name)}};
            }
        }
    }
    return std::nullopt;
}

QString DebugCommand::usage(const QString &switchName)
{
    for (const Switch &candidate : switches()) {
        if (switchName == QLatin1String(candidate.name))
            return QString::fromLatin1(candidate.usage);
    }
    return {};
}
