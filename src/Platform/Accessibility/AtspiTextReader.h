#pragma once

#include "Learning/AXText.h"

#include <QHash>

#include <functional>

class AtspiBus;
typedef struct _AtspiAccessible AtspiAccessible;

// The reads of AXText over libatspi. Lives on the accessibility worker and
// is used only there. An element is known by (bus name, path); the objects
// seen are kept so the same identity can be read again. Offsets from the
// bus are code points and are turned into UTF-16 units here.
class AtspiTextReader : public AXText
{
public:
    using Identify =
        std::function<std::pair<std::optional<QString>, std::optional<QString>>(qint64)>;

    explicit AtspiTextReader(Identify identify);
    ~AtspiTextReader() override;
    AtspiTextReader(const AtspiTextReader &) = delete;
    AtspiTextReader &operator=(const AtspiTextReader &) = delete;

    // Starts following the bus's focus and window changes, until the reader goes.
    void start(AtspiBus &bus);
    // Told, on the bus thread, of every process that gains the focus or
    // loses it (the element it had reported focused).
    void setFocusFollower(std::function<void(qint64 pid, bool gained)> follower)
    {
        m_focusFollower = std::move(follower);
    }
    // Looks through every application for an element that has the focus
    // already, as the follower would have been told had it listened then.
    void seekFocus();

    std::optional<AXElementRef> focusedElement(qint64 pid) override;
    std::optional<AXElementRef> focusedChild(std::optional<qint64> pid) override;
    AXTextSnapshot snapshot(const AXElementRef &element) override;
    std::optional<QString> value(const AXElementRef &element) override;
    std::optional<TextRange> selectedRange(const AXElementRef &element) override;
    std::optional<std::pair<QString, std::optional<TextRange>>>
    valueAndSelection(const AXElementRef &element) override;
    std::optional<QString> selectedText(const AXElementRef &element) override;
    bool setSelectedRange(const AXElementRef &element, const TextRange &range) override;
    bool isSecure(const AXElementRef &element) override;
    std::optional<bool> isFocused(const AXElementRef &element) override;
    std::optional<bool> isWindowActive(const AXElementRef &element) override;
    bool answers(qint64 pid) override;

private:
    void onFocus(AtspiAccessible *source, bool gained);
    void onWindow(AtspiAccessible *source, bool active);
    // The frame, window or dialog that holds the element (a borrowed
    // reference), found once by its parents; null while it cannot be read.
    AtspiAccessible *windowOf(AtspiAccessible *accessible);
    static AXElementRef identity(AtspiAccessible *accessible);
    AXElementRef remember(AtspiAccessible *accessible);
    AtspiAccessible *find(const AXElementRef &element) const;
    AtspiAccessible *focusedIn(qint64 pid);
    // The process's application on the bus (an owned reference), or null.
    AtspiAccessible *applicationOf(qint64 pid);
    AtspiAccessible *searchFocused(AtspiAccessible *root, int depth, int &budget);
    bool offsetsInUtf16(AtspiAccessible *accessible);
    std::optional<TextRange> selectionIn(AtspiAccessible *accessible, const QString &content);
    static bool hasFocus(AtspiAccessible *accessible);
    // None when the states could not be read.
    static std::optional<bool> hasState(AtspiAccessible *accessible, int state);
    // Asked of the element until it answers once: a role does not change.
    // None while unknown.
    std::optional<bool> passwordRole(AtspiAccessible *accessible);
    bool isPassword(AtspiAccessible *accessible);

    Identify m_identify;
    std::function<void(qint64, bool)> m_focusFollower;
    AtspiBus *m_bus = nullptr;
    int m_changeListener = 0;
    // The element each process last reported focused, until it reported
    // it unfocused; owned references.
    QHash<qint64, AtspiAccessible *> m_focused;
    // Per element identity: the window that holds it; owned references.
    QHash<QString, AtspiAccessible *> m_windows;
    // Per window identity: whether it is active, as the bus's events last
    // told.
    QHash<QString, bool> m_activeWindows;
    // Elements handed out, by identity; owned references.
    QHash<QString, AtspiAccessible *> m_known;
    QList<QString> m_knownOrder;
    // Per application bus: whether its offsets are UTF-16 units.
    QHash<QString, bool> m_utf16Buses;
    // Per element identity: whether it is a password field.
    QHash<QString, bool> m_passwords;
};
