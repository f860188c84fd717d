// Clicks, the wheel and touches stay behind the keys typed before them
// while a bridge of the accessibility bus holds those keys. The bridge here
// stands in for Qt's: it takes each key the user types and posts a copy to
// the key's window when told.
#include "UI/PointerBehindKeys.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointingDevice>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <QtGui/qtestsupport_gui.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

namespace {

// Filters the whole application: a spontaneous key event is swallowed and kept as a copy, and the
// copy posted later is not spontaneous, so it passes this same filter and reaches its window. Qt
// calls the filter installed last first, so a test decides by the order of its declarations
// whether the bridge or PointerBehindKeys sees a key first.
class HoldingBridge : public QObject
{
public:
    HoldingBridge() { QCoreApplication::instance()->installEventFilter(this); }

    // Counts key events, not letters: a press and a release are held for each, so one typed letter
    // adds 2.
    int held() const { return int(m_keys.size()); }
    // Posts the oldest key back, as the bridge does when the bus answers;
    // `keep` drops it, as when a screen reader takes it.
    void answer(bool keep = false)
    {
        // The queue must not be empty, as front() on an empty deque is undefined. A kept copy is
        // deleted with `key` at the end of the call; a posted one belongs to Qt's event queue and
        // arrives only once events are processed.
        Held key = std::move(m_keys.front());
        m_keys.pop_front();
        if (!keep && key.window)
            QCoreApplication::postEvent(key.window, key.copy.release());
    }
    void answerAll()
    {
        while (!m_keys.empty())
            answer();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!event->spontaneous() ||
            (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        m_keys.push_back(
            {watched, std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(),
                                                  key->nativeScanCode(), key->nativeVirtualKey(),
                                                  key->nativeModifiers(), key->text(),
                                                  key->isAutoRepeat(), key->count())});
        // Stops the original here, so the window sees the key only as the posted copy.
        return true;
    }

private:
    struct Held
    {
        // Becomes null when the window is destroyed, so that answer() drops the key instead of
        // posting to a dead object.
        QPointer<QObject> window;
        std::unique_ptr<QKeyEvent> copy;
    };
    std::deque<Held> m_keys;
};

// Notes what reaches it: typed text and the pointer's actions.
class Recorder : public QWidget
{
public:
    Recorder()
    {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_AcceptTouchEvents);
    }
    QStringList seen;

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Presses only: a release adds nothing, so a typed key leaves one entry.
            seen << static_cast<QKeyEvent *>(event)->text();
            break;
        case QEvent::MouseButtonPress:
            seen << QStringLiteral("press");
            break;
        case QEvent::Wheel:
            seen << QStringLiteral("wheel");
            break;
        case QEvent::TouchBegin:
            seen << QStringLiteral("touch");
            // Qt turns a touch nobody accepts into mouse events, which would add a "press" to the
            // list.
            event->accept();
            return true;
        default:
            break;
        }
        return QWidget::event(event);
    }
};

class PointerBehindKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The layout makes the three widgets children of `window`, which deletes them with itself.
        auto *column = new QVBoxLayout(&window);
        column->addWidget(first);
        column->addWidget(second);
        column->addWidget(recorder);
        window.resize(300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        first->setFocus();
    }
    // Null until show() has created the native window. Input is sent here rather than to a widget
    // so that it passes the application's filters as the user's own does.
    QWindow *handle() { return window.windowHandle(); }
    QPoint centreOf(const QWidget *widget)
    {
        return widget->mapTo(&window, widget->rect().center());
    }
    // Letters must be Latin-1. No field is named: a letter goes to whichever has the focus when
    // the key is delivered, which is what shows whether a click came before or after it.
    void type(const QString &text)
    {
        for (const QChar letter : text)
            QTest::keyClick(handle(), letter.toLatin1());
    }
    void click(const QWidget *widget)
    {
        QTest::mouseClick(handle(), Qt::LeftButton, {}, centreOf(widget));
    }

    QWidget window;
    QLineEdit *first = new QLineEdit;
    QLineEdit *second = new QLineEdit;
    Recorder *recorder = new Recorder;
};

} // namespace

TEST_F(PointerBehindKeysTest, AClickWaitsForTheKeysTypedBeforeIt)
{
    HoldingBridge bridge;
    const PointerBehindKeys order;
    type(QStringLiteral("ab"));
    click(second);
    type(QStringLiteral("cd"));
    // Nothing has arrived: the click waits behind the first two keys.
    EXPECT_EQ(bridge.held(), 8);
    // The press and the release of the one click. Two letters before it and two after it make the
    // 8 key events above.
    EXPECT_EQ(order.pointerEventsHeld(), 2);
    EXPECT_EQ(window.focusWidget(), first);
    // Posts all 8 copies in one go, so the click has to be let through between "b" and "c";
    // otherwise "cd" would end up in the first field too.
    bridge.answerAll();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return second->text() == QLatin1String("cd"); }))
        << second->text().toStdString();
    EXPECT_EQ(first->text(), QStringLiteral("ab"));
    EXPECT_EQ(order.keysOut(), 0);
    EXPECT_EQ(order.pointerEventsHeld(), 0);
}

TEST_F(PointerBehindKeysTest, EveryActionOfThePointerWaits)
{
    HoldingBridge bridge;
    const PointerBehindKeys order;
    struct Case
    {
        // Doubles as the text Recorder notes for the action, which the comparison below relies on.
        const char *name;
        std::function<void(QPoint)> act;
    };
    QPointingDevice *touchScreen = QTest::createTouchDevice();
    const QList<Case> cases{
        {"press", [&](QPoint at) { QTest::mouseClick(handle(), Qt::LeftButton, {}, at); }},
        {"wheel",
         [&](QPoint at) {
             QWheelEvent wheel(at, window.mapToGlobal(at), {}, {0, 120}, Qt::NoButton, {},
                               Qt::NoScrollPhase, false);
             // An event built by hand is not spontaneous; the mark makes it pass for one from the
             // user.
             QSpontaneKeyEvent::setSpontaneous(&wheel);
             QApplication::instance()->notify(handle(), &wheel);
         }},
        {"touch",
         [&](QPoint at) {
             // A sequence is sent when its temporary is destroyed at the end of the statement, so
             // the press and the release go out as two events.
             QTest::touchEvent(handle(), touchScreen).press(0, at, handle());
             QTest::touchEvent(handle(), touchScreen).release(0, at, handle());
         }},
    };
    for (const Case &c : cases) {
        recorder->seen.clear();
        recorder->setFocus();
        type(QStringLiteral("k"));
        c.act(centreOf(recorder));
        EXPECT_TRUE(recorder->seen.isEmpty())
            << c.name << ": " << recorder->seen.join(u' ').toStdString();
        bridge.answerAll();
        // One entry for the key press and one for the action; the next check then tells their
        // order.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return recorder->seen.size() == 2; })) << c.name;
        EXPECT_EQ(recorder->seen, (QStringList{QStringLiteral("k"), QString::fromUtf8(c.name)}))
            << c.name;
    }
}

TEST_F(PointerBehindKeysTest, AKeyTheBridgeKeepsHoldsTheClickNoLongerThanTheBound)
{
    HoldingBridge bridge;
    const PointerBehindKeys order;
    type(QStringLiteral("a"));
    QElapsedTimer waited;
    waited.start();
    click(second);
    EXPECT_EQ(window.focusWidget(), first);
    // A screen reader's command: both halves of the key stay with it.
    bridge.answer(true);
    bridge.answer(true);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return window.focusWidget() == second; }));
    // Half the bound leaves room for timing, yet still shows that the click was not let go as soon
    // as the bridge dropped the key.
    EXPECT_GE(waited.elapsed(), PointerBehindKeys::bound.count() / 2);
    type(QStringLiteral("b"));
    bridge.answerAll();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return second->text() == QLatin1String("b"); }));
    EXPECT_EQ(first->text(), QString());
}

TEST_F(PointerBehindKeysTest, AClickBetweenAKeptKeyAndAnAnsweredOneGoesBeforeTheLater)
{
    HoldingBridge bridge;
    const PointerBehindKeys order;
    type(QStringLiteral("a"));
    click(second);
    type(QStringLiteral("b"));
    EXPECT_EQ(order.pointerEventsHeld(), 2);
    bridge.answer(true);
    bridge.answer(true);
    // Only the press and release of "b" are left to post. No copy of "a" will ever come, so the
    // arrival of "b" has to let the click out first.
    bridge.answerAll();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return second->text() == QLatin1String("b"); }))
        << second->text().toStdString();
    EXPECT_EQ(first->text(), QString());
}

TEST_F(PointerBehindKeysTest, ABridgeThatCameUpLaterIsOvertakenAfterItsFirstKey)
{
    const PointerBehindKeys order;
    // Installed after, so called first, as the bridge is after it installs
    // itself again when a listener joins the bus.
    HoldingBridge bridge;
    type(QStringLiteral("a"));
    // The bridge swallowed the press and the release before the other filter was called, so
    // neither was counted.
    EXPECT_EQ(order.keysOut(), 0);
    bridge.answerAll();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return first->text() == QLatin1String("a"); }));
    type(QStringLiteral("b"));
    click(second);
    // The returned copy of "a" has put the filter ahead of the bridge, so "b" is counted and the
    // click waits for it.
    EXPECT_EQ(order.pointerEventsHeld(), 2);
    bridge.answerAll();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return window.focusWidget() == second; }));
    EXPECT_EQ(first->text(), QStringLiteral("ab"));
}

TEST_F(PointerBehindKeysTest, AKeyTheBridgeTookWhileAheadIsNotTakenForALaterOne)
{
    const PointerBehindKeys order;
    HoldingBridge bridge;
    type(QStringLiteral("x"));
    // Its press comes back unseen: the filter moves ahead of the bridge.
    bridge.answer();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return first->text() == QLatin1String("x"); }));
    type(QStringLiteral("a"));
    click(second);
    type(QStringLiteral("x"));
    // The release taken while the bridge was ahead, like the later one.
    bridge.answer();
    // Delivers the posted release; without this the focus check would prove nothing. The bridge
    // still holds 4 events, two of "a" and two of the later "x", so the click must not move yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.focusWidget(), first);
    bridge.answerAll();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return second->text() == QLatin1String("x"); }))
        << second->text().toStdString();
    EXPECT_EQ(first->text(), QStringLiteral("xa"));
}

TEST_F(PointerBehindKeysTest, WithoutABridgeNothingWaits)
{
    const PointerBehindKeys order;
    type(QStringLiteral("a"));
    click(second);
    type(QStringLiteral("b"));
    // Checked without processing events: with no bridge, keys and click are delivered inside the
    // QTest calls themselves.
    EXPECT_EQ(first->text(), QStringLiteral("a"));
    EXPECT_EQ(window.focusWidget(), second);
    EXPECT_EQ(second->text(), QStringLiteral("b"));
    EXPECT_EQ(order.keysOut(), 0);
    EXPECT_EQ(order.pointerEventsHeld(), 0);
}
