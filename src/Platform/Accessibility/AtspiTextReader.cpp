/*
 * Reads and selects text in other programs' fields over the accessibility bus. Change events fill
 * m_focused and m_activeWindows; a focus lookup asks the tracked element first and walks the
 * application's tree when that element does not confirm its focus. An element given out is held in
 * m_known under its bus name and path, and the text calls work only while it is held there, so a
 * focus lookup has to come first. Text and selection are withheld when the role is a password's or
 * cannot be read. Offsets are converted against the field's text in both directions.
 */
#include "Platform/Accessibility/AtspiTextReader.h"

#include "Platform/Accessibility/AtspiBus.h"

#include <atspi/atspi.h>

#include <algorithm>

namespace {

// Each query bounds its own wait; a short budget keeps a broken
// application from holding the worker.
constexpr int searchDepth = 40;
// Counts elements, not applications: seekFocus spends one such budget on the whole desktop,
// focusedIn a fresh one on a single application.
constexpr int searchNodes = 4000;
// Bounds m_known and m_windows; the maps that hold a flag per element or window are allowed four
// times as many, 256.
constexpr int knownLimit = 64;

// Neither a D-Bus name nor an object path can hold a newline, so two different elements cannot
// share a key.
QString keyOf(const AXElementRef &element)
{
    return element.busName + QLatin1Char('\n') + element.path;
}

// Takes ownership of a string libatspi allocated. Null is accepted and gives a null QString, since
// both calls below allow it.
QString takeText(gchar *text)
{
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

// The UTF-16 offset of a code-point offset into `text`.
qsizetype utf16Offset(const QString &text, int codePoints, bool alreadyUtf16)
{
    // The offset comes from another process and may lie outside the text, so it is held within 0
    // and the text's size.
    if (alreadyUtf16)
        return std::clamp<qsizetype>(codePoints, 0, text.size());
    // Walks one code point at a time, a surrogate pair counting as two units. In "a😀b" (4 units)
    // offset 2 steps to 1, then to 3, and 3 is returned. A negative offset gives 0, one past the
    // end gives the size.
    qsizetype units = 0;
    for (int seen = 0; seen < codePoints && units < text.size(); ++seen)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    return units;
}

// The bus offset of a UTF-16 offset into `text`.
int busOffset(const QString &text, qsizetype units, bool utf16)
{
    units = std::clamp<qsizetype>(units, 0, text.size());
    if (utf16)
        return int(units);
    // The reverse of utf16Offset: in "a😀b" unit 3 leaves "a😀" on the left, which is 2 code points.
    return int(QStringView(text).left(units).toUcs4().size());
}

struct Unref
{
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
// Holds one reference that is dropped on every return path. A pointer that must live on leaves by
// release() or gets its own g_object_ref.
template<typename T>
using Owned = std::unique_ptr<T, Unref>;

// None means no text interface, a failed read or a text over the limit; a field that is really
// empty gives an empty string instead.
std::optional<QString> wholeText(AtspiAccessible *accessible, std::optional<int> *count)
{
    Owned<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    if (!text)
        return std::nullopt;
    GError *error = nullptr;
    const int characters = atspi_text_get_character_count(text.get(), &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    // Set before the limit is tested, so that snapshot can still report the length of a text too
    // long to be read.
    if (count)
        *count = characters;
    // Code points never outnumber UTF-16 units: above the limit no read.
    if (characters > AXText::valueLimit)
        return std::nullopt;
    // A count whose request timed out comes back as 0 with no error, as an
    // empty field's does: the text is then asked for to its end, which
    // reports a timeout as an error. (A busy field was read as empty, and
    // the watch took the user's edit for a deletion.)
    gchar *content = atspi_text_get_text(text.get(), 0, characters > 0 ? characters : -1, &error);
    if (error) {
        g_error_free(error);
        g_free(content);
        return std::nullopt;
    }
    return takeText(content);
}

} // namespace

AtspiTextReader::AtspiTextReader(Identify identify)
    : m_identify(std::move(identify))
{}

AtspiTextReader::~AtspiTextReader()
{
    // The listener captures this reader, so it is removed before anything it touches goes. The bus
    // has to outlive a reader that was started.
    if (m_bus)
        m_bus->removeChangeListener(m_changeListener);
    // Each map holds a reference of its own, so an object that sits in several maps is released
    // once for each.
    for (AtspiAccessible *accessible : std::as_const(m_focused))
        g_object_unref(accessible);
    for (AtspiAccessible *accessible : std::as_const(m_known))
        g_object_unref(accessible);
    for (AtspiAccessible *accessible : std::as_const(m_windows))
        g_object_unref(accessible);
}

void AtspiTextReader::start(AtspiBus &bus)
{
    m_bus = &bus;
    m_changeListener =
        bus.addChangeListener([this](AtspiAccessible *source, AtspiBus::Change change) {
            // Kinds other than focus are handled as window changes, where the flag means active
            // instead of gained.
            if (change.kind == AtspiBus::Change::Kind::focus)
                onFocus(source, change.on);
            else
                onWindow(source, change.on);
        });
}

void AtspiTextReader::onFocus(AtspiAccessible *source, bool gained)
{
    GError *error = nullptr;
    const qint64 pid = atspi_accessible_get_process_id(source, &error);
    if (error) {
        g_error_free(error);
        return;
    }
    // Without a real process id there is no key to track the focus under.
    if (pid <= 0)
        return;
    // Borrowed from the map; the reference it stands for is dropped further down, once the map has
    // changed.
    AtspiAccessible *previous = m_focused.value(pid);
    if (gained) {
        // The new reference is taken before the old one is dropped: when the same object gains the
        // focus twice, its count cannot reach zero in between.
        m_focused.insert(pid, ATSPI_ACCESSIBLE(g_object_ref(source)));
    } else {
        // Another element's loss says nothing of the one that has the focus.
        if (!previous || keyOf(identity(previous)) != keyOf(identity(source)))
            return;
        m_focused.remove(pid);
    }
    // Reached after a gain that replaced an entry and after a loss that removed one; in both cases
    // the map has given up this reference.
    if (previous)
        g_object_unref(previous);
    // Comes last, so a follower that asks this reader for the focus finds the map up to date.
    if (m_focusFollower)
        m_focusFollower(pid, gained);
}

void AtspiTextReader::onWindow(AtspiAccessible *source, bool active)
{
    // Past 256 windows all the flags go at once; isWindowActive then answers none for a window
    // until its next event.
    if (m_activeWindows.size() > 4 * knownLimit)
        m_activeWindows.clear();
    m_activeWindows.insert(keyOf(identity(source)), active);
}

AXElementRef AtspiTextReader::identity(AtspiAccessible *accessible)
{
    // Uses only fields kept in the local object, so no request goes out and this works even when
    // the application hangs.
    const AtspiObject *object = ATSPI_OBJECT(accessible);
    return {object->app ? QString::fromUtf8(object->app->bus_name) : QString(),
            QString::fromUtf8(object->path)};
}

// Makes an element readable by its identity later on: the other calls get only the AXElementRef
// and look the object up through find.
AXElementRef AtspiTextReader::remember(AtspiAccessible *accessible)
{
    const AXElementRef element = identity(accessible);
    const QString key = keyOf(element);
    if (!m_known.contains(key)) {
        m_known.insert(key, ATSPI_ACCESSIBLE(g_object_ref(accessible)));
        m_knownOrder.append(key);
        // The 65th element pushes out the one added first. Asking for a held element again does
        // not move it back in the order, so even one in use can be dropped and has to be looked up
        // anew.
        if (m_knownOrder.size() > knownLimit)
            g_object_unref(m_known.take(m_knownOrder.takeFirst()));
    }
    return element;
}

// The pointer is borrowed from m_known and is null for an element never given out or already
// pushed out.
AtspiAccessible *AtspiTextReader::find(const AXElementRef &element) const
{
    return m_known.value(keyOf(element));
}

// Qt's bridge counts offsets in UTF-16 units, where the protocol and the
// other toolkits count code points.
bool AtspiTextReader::offsetsInUtf16(AtspiAccessible *accessible)
{
    const AtspiObject *object = ATSPI_OBJECT(accessible);
    const QString bus = object->app ? QString::fromUtf8(object->app->bus_name) : QString();
    // One toolkit serves a whole application, so the answer is kept per bus name and not per
    // element.
    if (const auto known = m_utf16Buses.constFind(bus); known != m_utf16Buses.constEnd())
        return known.value();
    GError *error = nullptr;
    Owned<AtspiAccessible> application(atspi_accessible_get_application(accessible, &error));
    if (error || !application) {
        if (error)
            g_error_free(error);
        // Code points are assumed for now, but nothing is stored: the next call asks again, so one
        // timeout does not settle the unit for good.
        return false;
    }
    gchar *name = atspi_accessible_get_toolkit_name(application.get(), &error);
    if (error) {
        g_error_free(error);
        return false;
    }
    const QString toolkit = takeText(name);
    const bool utf16 = toolkit.compare(QStringLiteral("Qt"), Qt::CaseInsensitive) == 0;
    m_utf16Buses.insert(bus, utf16);
    return utf16;
}

// States that cannot be read count as no focus here; isFocused calls hasState itself to keep the
// two apart.
bool AtspiTextReader::hasFocus(AtspiAccessible *accessible)
{
    return hasState(accessible, ATSPI_STATE_FOCUSED).value_or(false);
}

// A read that fails hands back an empty set, which no element on screen
// has: it is then no answer, not an element without states.
std::optional<bool> AtspiTextReader::hasState(AtspiAccessible *accessible, int state)
{
    Owned<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
    if (!states || atspi_state_set_is_empty(states.get()))
        return std::nullopt;
    return atspi_state_set_contains(states.get(), AtspiStateType(state));
}

std::optional<bool> AtspiTextReader::passwordRole(AtspiAccessible *accessible)
{
    const QString key = keyOf(identity(accessible));
    if (const auto known = m_passwords.constFind(key); known != m_passwords.constEnd())
        return known.value();
    GError *error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(accessible, &error);
    // A failure is not stored, so the role is asked for again next time. Until then isPassword
    // answers true and the text stays unread.
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    const bool password = role == ATSPI_ROLE_PASSWORD_TEXT;
    // Dropping the flags costs only a new role request for each element, as nothing else depends
    // on them.
    if (m_passwords.size() > 4 * knownLimit)
        m_passwords.clear();
    m_passwords.insert(key, password);
    return password;
}

bool AtspiTextReader::isPassword(AtspiAccessible *accessible)
{
    // Unknown means not readable as a password either: treat as secure.
    return passwordRole(accessible).value_or(true);
}

// Depth-first over showing children, within a node budget.
AtspiAccessible *AtspiTextReader::searchFocused(AtspiAccessible *root, int depth, int &budget)
{
    // Depths 0 to 40 are visited. The budget is shared by reference through the whole recursion,
    // so it bounds the walk in total and not per branch.
    if (depth > searchDepth || --budget < 0)
        return nullptr;
    // The result is a new reference for the caller, because the wrappers in the calling frames
    // release theirs on return.
    if (hasFocus(root))
        return ATSPI_ACCESSIBLE(g_object_ref(root));
    GError *error = nullptr;
    const int children = atspi_accessible_get_child_count(root, &error);
    if (error) {
        g_error_free(error);
        return nullptr;
    }
    for (int i = 0; i < children && budget > 0; ++i) {
        Owned<AtspiAccessible> child(atspi_accessible_get_child_at_index(root, i, &error));
        if (error) {
            g_error_free(error);
            // GLib wants a null error at the start of each call, so the freed pointer is cleared
            // before the next child is read.
            error = nullptr;
            continue;
        }
        if (!child)
            continue;
        Owned<AtspiStateSet> states(atspi_accessible_get_state_set(child.get()));
        // Skips hidden branches, such as pages behind the current one, to save budget. The root
        // itself is not put to this test.
        if (states && !atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING))
            continue;
        if (AtspiAccessible *found = searchFocused(child.get(), depth + 1, budget))
            return found;
    }
    return nullptr;
}

// The tracker's element when it still has the focus, else a search of the
// process's active window (focus that moved before we listened).
AtspiAccessible *AtspiTextReader::focusedIn(qint64 pid)
{
    // The tracked element is asked again, because its focus may have gone without an event. A hit
    // costs one request instead of a walk.
    if (AtspiAccessible *tracked = m_focused.value(pid); tracked && hasFocus(tracked))
        return ATSPI_ACCESSIBLE(g_object_ref(tracked));
    Owned<AtspiAccessible> app(applicationOf(pid));
    if (!app)
        return nullptr;
    int budget = searchNodes;
    AtspiAccessible *found = searchFocused(app.get(), 0, budget);
    // Kept as if its focus event had come: the next ask is one request.
    if (found) {
        AtspiAccessible *previous = m_focused.value(pid);
        // Two references exist from here on, one for the map and one for the caller. The focus
        // follower is not told of an element found this way.
        m_focused.insert(pid, ATSPI_ACCESSIBLE(g_object_ref(found)));
        if (previous)
            g_object_unref(previous);
    }
    return found;
}

AtspiAccessible *AtspiTextReader::applicationOf(qint64 pid)
{
    Owned<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop)
        return nullptr;
    GError *error = nullptr;
    const int apps = atspi_accessible_get_child_count(desktop.get(), &error);
    if (error) {
        g_error_free(error);
        return nullptr;
    }
    for (int i = 0; i < apps; ++i) {
        Owned<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.get(), i, &error));
        if (error) {
            g_error_free(error);
            error = nullptr;
            continue;
        }
        // A process id that cannot be read counts as no match, so one application that fails does
        // not end the search for the others.
        if (!app || atspi_accessible_get_process_id(app.get(), &error) != pid) {
            if (error) {
                g_error_free(error);
                error = nullptr;
            }
            continue;
        }
        return app.release();
    }
    return nullptr;
}

void AtspiTextReader::seekFocus()
{
    Owned<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop)
        return;
    GError *error = nullptr;
    const int apps = atspi_accessible_get_child_count(desktop.get(), &error);
    if (error) {
        g_error_free(error);
        return;
    }
    // One budget for all applications: a very large tree early in the list can use it up and leave
    // the later ones unsearched.
    int budget = searchNodes;
    for (int i = 0; i < apps && budget > 0; ++i) {
        Owned<AtspiAccessible> app(atspi_accessible_get_child_at_index(desktop.get(), i, &error));
        if (error) {
            g_error_free(error);
            error = nullptr;
            continue;
        }
        if (!app)
            continue;
        Owned<AtspiAccessible> found(searchFocused(app.get(), 0, budget));
        if (found) {
            // Goes through the event path, so the element is tracked and the follower told. The
            // map takes its own reference before `found` drops the one from the search.
            onFocus(found.get(), true);
            return;
        }
    }
}

bool AtspiTextReader::answers(qint64 pid)
{
    // Tells only that the process has an application on the bus, not that it has a focused element
    // or readable text.
    Owned<AtspiAccessible> app(applicationOf(pid));
    return app != nullptr;
}

std::optional<AXElementRef> AtspiTextReader::focusedElement(qint64 pid)
{
    Owned<AtspiAccessible> focused(focusedIn(pid));
    if (!focused)
        return std::nullopt;
    return remember(focused.get());
}

std::optional<AXElementRef> AtspiTextReader::focusedChild(std::optional<qint64> pid)
{
    if (pid)
        return focusedElement(*pid);
    // Without a process only tracked elements are tried, and no tree is walked. A stale entry is
    // passed over because its element no longer says it is focused.
    for (auto it = m_focused.begin(); it != m_focused.end(); ++it) {
        if (hasFocus(it.value()))
            return remember(it.value());
    }
    return std::nullopt;
}

AXTextSnapshot AtspiTextReader::snapshot(const AXElementRef &element)
{
    AXTextSnapshot snapshot;
    AtspiAccessible *accessible = find(element);
    if (!accessible)
        return snapshot;
    GError *error = nullptr;
    const qint64 pid = atspi_accessible_get_process_id(accessible, &error);
    if (error) {
        g_error_free(error);
        error = nullptr;
    } else {
        snapshot.pid = pid;
    }
    gchar *role = atspi_accessible_get_role_name(accessible, &error);
    if (error) {
        g_error_free(error);
        error = nullptr;
    } else {
        snapshot.role = takeText(role);
    }
    // A role that cannot be read may be a password's: nothing is read then,
    // and the snapshot says so by its missing role.
    const std::optional<bool> password = passwordRole(accessible);
    if (!password)
        snapshot.role.reset();
    snapshot.isSecure = !snapshot.role || password.value_or(true);
    // Done before the return for secure fields, so that a snapshot without text still names its
    // program.
    if (snapshot.pid > 0 && m_identify) {
        const auto [id, name] = m_identify(snapshot.pid);
        snapshot.bundleID = id;
        snapshot.appName = name;
    }
    // The text of a secure field is not even asked for.
    if (snapshot.isSecure)
        return snapshot;
    std::optional<int> count;
    snapshot.value = wholeText(accessible, &count);
    if (snapshot.value) {
        snapshot.length = snapshot.value->size();
        // The value is dropped but its length stays, so the caller can tell a text that is too
        // long from one that could not be read.
        if (*snapshot.length > valueLimit)
            snapshot.value.reset();
    } else if (count) {
        // No text came, so the length is the application's own count, in whichever unit it counts.
        snapshot.length = *count;
    }
    // The selection needs the text to convert its offsets, so without a value there is none.
    if (snapshot.value)
        snapshot.selection = selectionIn(accessible, *snapshot.value);
    return snapshot;
}

std::optional<QString> AtspiTextReader::value(const AXElementRef &element)
{
    AtspiAccessible *accessible = find(element);
    if (!accessible || isPassword(accessible))
        return std::nullopt;
    std::optional<QString> text = wholeText(accessible, nullptr);
    // Checked again in UTF-16 units, because wholeText compares the application's count: a text of
    // 10 emoji may be counted as 10 and still take 20 units here.
    if (text && text->size() > valueLimit)
        return std::nullopt;
    return text;
}

std::optional<std::pair<QString, std::optional<TextRange>>>
AtspiTextReader::valueAndSelection(const AXElementRef &element)
{
    AtspiAccessible *accessible = find(element);
    if (!accessible || isPassword(accessible))
        return std::nullopt;
    std::optional<QString> text = wholeText(accessible, nullptr);
    if (!text || text->size() > valueLimit)
        return std::nullopt;
    // Worked out from the same text that is returned, and before that text is moved out below.
    std::optional<TextRange> selection = selectionIn(accessible, *text);
    return std::pair(std::move(*text), selection);
}

std::optional<TextRange> AtspiTextReader::selectedRange(const AXElementRef &element)
{
    AtspiAccessible *accessible = find(element);
    if (!accessible || isPassword(accessible))
        return std::nullopt;
    // Needed even though only the range is returned: code points cannot be turned into units
    // without the characters before them.
    const std::optional<QString> content = wholeText(accessible, nullptr);
    if (!content)
        return std::nullopt;
    return selectionIn(accessible, *content);
}

// The offsets are turned into UTF-16 units against the field's own text.
std::optional<TextRange> AtspiTextReader::selectionIn(AtspiAccessible *accessible,
                                                      const QString &content)
{
    Owned<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    GError *error = nullptr;
    int start = 0;
    int end = 0;
    const int selections = atspi_text_get_n_selections(text.get(), &error);
    if (error) {
        g_error_free(error);
        error = nullptr;
    }
    // Only the first selection is read. A count that failed ends up at the caret.
    if (selections > 0) {
        AtspiRange *range = atspi_text_get_selection(text.get(), 0, &error);
        if (error) {
            g_error_free(error);
            return std::nullopt;
        }
        // The two ends are put in order, so the length below cannot turn out negative.
        start = std::min(range->start_offset, range->end_offset);
        end = std::max(range->start_offset, range->end_offset);
        g_free(range);
    } else {
        // With nothing selected the caret is given as a range of length 0, which selectedText
        // treats as no selection.
        start = end = atspi_text_get_caret_offset(text.get(), &error);
        if (error) {
            g_error_free(error);
            return std::nullopt;
        }
    }
    const bool utf16 = offsetsInUtf16(accessible);
    // Both ends are converted on their own and then subtracted. In "a😀b" code points 1 to 2 become
    // location 1 and length 2.
    const qsizetype from = utf16Offset(content, start, utf16);
    return TextRange{from, utf16Offset(content, end, utf16) - from};
}

std::optional<QString> AtspiTextReader::selectedText(const AXElementRef &element)
{
    AtspiAccessible *accessible = find(element);
    if (!accessible || isPassword(accessible))
        return std::nullopt;
    const std::optional<QString> content = wholeText(accessible, nullptr);
    const std::optional<TextRange> range = selectedRange(element);
    if (!content || !range || range->length == 0)
        return std::nullopt;
    return content->mid(range->location, range->length);
}

bool AtspiTextReader::setSelectedRange(const AXElementRef &element, const TextRange &range)
{
    AtspiAccessible *accessible = find(element);
    if (!accessible || isPassword(accessible))
        return false;
    const std::optional<QString> content = wholeText(accessible, nullptr);
    // A range that does not fit the present text is refused and not clamped, since the field may
    // have changed after the caller worked it out.
    if (!content || range.location < 0 || range.end() > content->size())
        return false;
    Owned<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    const bool utf16 = offsetsInUtf16(accessible);
    // Converted back to the application's unit: location 1 and length 2 in "a😀b" go out as 1 and 2
    // in code points, or as 1 and 3 in UTF-16.
    const int start = busOffset(*content, range.location, utf16);
    const int end = busOffset(*content, range.end(), utf16);
    GError *error = nullptr;
    const int selections = atspi_text_get_n_selections(text.get(), &error);
    if (error) {
        g_error_free(error);
        error = nullptr;
    }
    // A field keeps one selection: it is moved when there is one, made when not.
    const gboolean set = selections > 0
                             ? atspi_text_set_selection(text.get(), 0, start, end, &error)
                             : atspi_text_add_selection(text.get(), start, end, &error);
    if (error) {
        g_error_free(error);
        return false;
    }
    return set;
}

bool AtspiTextReader::isSecure(const AXElementRef &element)
{
    AtspiAccessible *accessible = find(element);
    return accessible && isPassword(accessible);
}

// The focused state; when it cannot be read, whether the bus's last focus
// event of the element's process named it, with no loss since. (The last
// gain alone is no answer: after a click on another window of the same
// process that takes no focus itself, it still names the field.)
std::optional<bool> AtspiTextReader::isFocused(const AXElementRef &element)
{
    AtspiAccessible *accessible = find(element);
    // None says the element is no longer held, which is different from an element that answers
    // without the focus.
    if (!accessible)
        return std::nullopt;
    if (const std::optional<bool> focused = hasState(accessible, ATSPI_STATE_FOCUSED))
        return focused;
    const QString key = keyOf(element);
    return std::any_of(m_focused.cbegin(), m_focused.cend(), [&key](AtspiAccessible *tracked) {
        // Compared by identity, as the tracked object and the remembered one need not be the same
        // pointer.
        return keyOf(identity(tracked)) == key;
    });
}

// From the window's events alone: a window's active state read before any
// event came was seen to say inactive for the window in front.
std::optional<bool> AtspiTextReader::isWindowActive(const AXElementRef &element)
{
    AtspiAccessible *accessible = find(element);
    AtspiAccessible *window = accessible ? windowOf(accessible) : nullptr;
    if (!window)
        return std::nullopt;
    const auto known = m_activeWindows.constFind(keyOf(identity(window)));
    // No event has named this window yet, so its state is unknown rather than inactive.
    if (known == m_activeWindows.constEnd())
        return std::nullopt;
    return known.value();
}

AtspiAccessible *AtspiTextReader::windowOf(AtspiAccessible *accessible)
{
    // The key is the element's and not the window's: two fields in one window have an entry each,
    // and a second ask needs no walk.
    const QString key = keyOf(identity(accessible));
    if (AtspiAccessible *known = m_windows.value(key))
        return known;
    // The loop swaps this pointer for each parent in turn, so it starts on a reference of its own
    // and leaves the caller's alone.
    Owned<AtspiAccessible> current(ATSPI_ACCESSIBLE(g_object_ref(accessible)));
    for (int depth = 0; current && depth <= searchDepth; ++depth) {
        GError *error = nullptr;
        const AtspiRole role = atspi_accessible_get_role(current.get(), &error);
        if (error) {
            g_error_free(error);
            // Nothing is stored on a failure, so the next ask walks up again.
            return nullptr;
        }
        if (role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_WINDOW || role == ATSPI_ROLE_DIALOG) {
            // Emptying the map releases its windows, so a pointer returned earlier must not be
            // kept across another call.
            if (m_windows.size() > knownLimit) {
                for (AtspiAccessible *held : std::as_const(m_windows))
                    g_object_unref(held);
                m_windows.clear();
            }
            // The reference moves from the wrapper into the map, and the caller only borrows it.
            AtspiAccessible *window = current.release();
            m_windows.insert(key, window);
            return window;
        }
        // The parent is fetched before reset lets go of the child. A null parent, above the
        // topmost element, ends the loop.
        current.reset(atspi_accessible_get_parent(current.get(), &error));
        if (error) {
            g_error_free(error);
            return nullptr;
        }
    }
    return nullptr;
}
