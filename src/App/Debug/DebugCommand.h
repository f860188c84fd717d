#pragma once

#include "App/Base/WidgetDebugState.h"
#include "Transcription/STTEngine.h"
#include "UI/Main/MainSection.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <variant>

// One developer command named by a switch of the command line, with its
// operands. The process entry, the application delegate and the developer
// runner read it.
struct DebugCommand
{
    struct Transcribe
    {
        QUrl url;
        bool ai = false;
        std::optional<QString> language;
        std::optional<STTEngine> engine;
        bool operator==(const Transcribe &) const = default;
    };
    struct ShowWidget
    {
        WidgetDebugState state;
        bool operator==(const ShowWidget &) const = default;
    };
    struct OpenSection
    {
        MainSection section;
        bool operator==(const OpenSection &) const = default;
    };
    struct DesignPreview
    {
        QString target;
        bool operator==(const DesignPreview &) const = default;
    };
    struct AxProbe
    {
        bool showText = false;
        bool operator==(const AxProbe &) const = default;
    };
    struct WatchPaste
    {
        QString text;
        bool operator==(const WatchPaste &) const = default;
    };
    struct MeetingFromFiles
    {
        QUrl me;
        QUrl them;
        bool operator==(const MeetingFromFiles &) const = default;
    };
    struct Benchmark
    {
        QUrl url;
        std::optional<QUrl> reference;
        std::optional<QString> language;
        bool operator==(const Benchmark &) const = default;
    };
    struct Check
    {
        bool operator==(const Check &) const = default;
    };
    struct ResetOnboarding
    {
        bool operator==(const ResetOnboarding &) const = default;
    };
    struct RebuildSearchIndex
    {
        bool operator==(const RebuildSearchIndex &) const = default;
    };
    struct Mcp
    {
        bool operator==(const Mcp &) const = default;
    };
    // A developer switch whose operands break its rule: reported, never the
    // normal start.
    struct Malformed
    {
        QString switchName;
        bool operator==(const Malformed &) const = default;
    };

    using Value = std::variant<Transcribe, ShowWidget, OpenSection, DesignPreview, AxProbe,
                               WatchPaste, MeetingFromFiles, Benchmark, Check, ResetOnboarding,
                               RebuildSearchIndex, Mcp, Malformed>;
    Value value;

    template<typename Case>
    bool is() const
    {
        return std::holds_alternative<Case>(value);
    }

    bool operator==(const DebugCommand &) const = default;

    // The command selected by the first developer switch of `arguments`
    // (program path first), `Malformed` when its operands are unusable, or
    // nothing when there is no switch. Pure: reads nothing but the arguments
    // (and the home folder, to expand "~" in paths).
    static std::optional<DebugCommand> parse(const QStringList &arguments);
    // How a switch is written, e.g. "--show-widget recording|transcribing|enhancing".
    static QString usage(const QString &switchName);
};
