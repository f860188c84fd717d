#pragma once

#include <QHash>
#include <QPoint>
#include <QSet>
#include <QString>

// Last: Xlib defines None, Bool and others as macros.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <initializer_list>
#include <iterator>
#include <thread>

// Presses keys the way a user would: XTest on a connection of its own, not
// recorded as the program's own events.
class UserKeyboard
{
public:
    UserKeyboard()
        : m_display(XOpenDisplay(nullptr))
    {}
    // A key a failed case left down stays down on the server after this
    // connection closes, and the next case's first press of it would only
    // be a repeat: it is let go here.
    ~UserKeyboard()
    {
        if (!m_display)
            return;
        for (const unsigned int code : std::as_const(m_held))
            XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XSync(m_display, False);
        XCloseDisplay(m_display);
    }
    UserKeyboard(const UserKeyboard &) = delete;
    UserKeyboard &operator=(const UserKeyboard &) = delete;

    void key(unsigned int code, bool down)
    {
        XTestFakeKeyEvent(m_display, code, down, CurrentTime);
        XSync(m_display, False);
        if (down)
            m_held.insert(code);
        else
            m_held.remove(code);
    }
    void tap(unsigned int code)
    {
        key(code, true);
        key(code, false);
    }
    unsigned int code(KeySym symbol) const { return XKeysymToKeycode(m_display, symbol); }
    // Presses the keys in order and releases them in reverse.
    void chord(std::initializer_list<KeySym> symbols)
    {
        for (const KeySym symbol : symbols)
            XTestFakeKeyEvent(m_display, code(symbol), True, CurrentTime);
        for (auto it = std::rbegin(symbols); it != std::rend(symbols); ++it)
            XTestFakeKeyEvent(m_display, code(*it), False, CurrentTime);
        XSync(m_display, False);
    }
    // Types `text` as a user on the Polish layout does: a Polish letter is
    // AltGr (the real key of a PC keyboard, by key code) with its Latin key
    // held down, a capital has Shift held as well; `pause` between letters.
    void typePolish(const QString &text, std::chrono::milliseconds pause = {})
    {
        constexpr unsigned int altGrCode = 108;
        static const QHash<QChar, char> latin{{u'ą', 'a'}, {u'ć', 'c'}, {u'ę', 'e'},
                                              {u'ł', 'l'}, {u'ń', 'n'}, {u'ó', 'o'},
                                              {u'ś', 's'}, {u'ź', 'x'}, {u'ż', 'z'}};
        for (const QChar letter : text) {
            const QChar lower = letter.toLower();
            const bool capital = lower != letter;
            const auto base = latin.constFind(lower);
            const KeySym symbol = lower == u' '          ? XK_space
                                  : base != latin.cend() ? KeySym(*base)
                                                         : KeySym(lower.toLatin1());
            if (capital)
                key(code(XK_Shift_L), true);
            if (base != latin.cend())
                key(altGrCode, true);
            tap(code(symbol));
            if (base != latin.cend())
                key(altGrCode, false);
            if (capital)
                key(code(XK_Shift_L), false);
            if (pause.count() > 0)
                std::this_thread::sleep_for(pause);
        }
    }
    // A key code with no symbol, as typing tools take for a letter the
    // layout lacks (the highest such); 0 when none is free.
    unsigned int spareCode() const
    {
        int low = 0, high = 0;
        XDisplayKeycodes(m_display, &low, &high);
        int perCode = 0;
        KeySym *map = XGetKeyboardMapping(m_display, KeyCode(low), high - low + 1, &perCode);
        unsigned int spare = 0;
        for (int code = high; code >= low && !spare; --code) {
            bool empty = true;
            for (int i = 0; i < perCode; ++i)
                empty = empty && map[(code - low) * perCode + i] == NoSymbol;
            if (empty)
                spare = unsigned(code);
        }
        XFree(map);
        return spare;
    }
    // Gives `code` the symbol on both levels (NoSymbol takes it away).
    void bind(unsigned int code, KeySym symbol)
    {
        KeySym symbols[2] = {symbol, symbol};
        XChangeKeyboardMapping(m_display, int(code), 2, symbols, 1);
        XSync(m_display, False);
    }
    // Whether this client could grab the key with these modifiers now.
    bool canGrab(KeySym symbol, unsigned int modifiers)
    {
        static bool refused = false;
        refused = false;
        XSync(m_display, False);
        const auto previous = XSetErrorHandler([](Display *, XErrorEvent *event) {
            if (event->error_code == BadAccess)
                refused = true;
            return 0;
        });
        const Window root = DefaultRootWindow(m_display);
        XGrabKey(m_display, int(code(symbol)), modifiers, root, False, GrabModeAsync,
                 GrabModeAsync);
        XSync(m_display, False);
        XUngrabKey(m_display, int(code(symbol)), modifiers, root);
        XSync(m_display, False);
        XSetErrorHandler(previous);
        return !refused;
    }

private:
    Display *m_display;
    QSet<unsigned int> m_held;
};

// Moves and clicks the mouse the way a user would, through XTest.
class UserPointer
{
public:
    UserPointer()
        : m_display(XOpenDisplay(nullptr))
    {}
    ~UserPointer()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    UserPointer(const UserPointer &) = delete;
    UserPointer &operator=(const UserPointer &) = delete;

    void moveTo(QPoint point)
    {
        XTestFakeMotionEvent(m_display, -1, point.x(), point.y(), CurrentTime);
        XSync(m_display, False);
    }
    // A left click at `point` of the screen.
    void click(QPoint point)
    {
        moveTo(point);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XSync(m_display, False);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display *m_display;
};
