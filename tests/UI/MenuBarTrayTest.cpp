/*
 * Exercises the real tray item over the session bus, playing the desktop on both sides. A
 * StatusNotifierWatcher on its own thread accepts the registration, and Panel then talks to the
 * registered service over a separate connection, reading the exported menu and icon and sending
 * clicks. The clicks come back through MenuBarItem to the fixture's actions, which change the
 * login item or open the window; a scheduled rebuild publishes the new state. Bus work is
 * asynchronous, so results are polled with waitUntil. The suite runs only if VELMORA_TEST_SERVICES
 * is set.
 */
#include "App/LaunchAtLogin.h"
#include "App/Settings/AppSettings.h"
#include "App/WindowPresenter.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/MenuBar/MenuBarItem.h"
#include "support/TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QMainWindow>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

// The desktop's side of the tray, as a panel runs it: it tells Qt a host is
// there and takes note of the items that register.
class StatusNotifierWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const
    {
        // Registrations arrive on the watcher's thread while the test thread polls this list, so
        // both sides take the lock and the caller gets a copy.
        std::lock_guard lock(m_lock);
        return m_items;
    }

public Q_SLOTS:
    // Qt fills in the trailing QDBusMessage itself; callers pass just the string. For example,
    // "/StatusNotifierItem" sent by ":1.42" is stored as ":1.42", while a plain service name is
    // stored unchanged. Either way the entry can serve as a call's destination.
    void RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message)
    {
        std::lock_guard lock(m_lock);
        // A path registers the sender's object; a name, that service's item.
        m_items << (service.startsWith(u'/') ? message.service() : service);
    }
    // Nothing to store, since isHostRegistered is true from the start.
    void RegisterStatusNotifierHost(const QString &) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    mutable std::mutex m_lock;
    QStringList m_items;
};

namespace {

// One menu entry as the panel receives it, with its submenu below it. Properties at their default
// value may be absent from the reply, so the accessors supply the fallback.
struct Node
{
    int id = 0;
    QVariantMap properties;
    QList<Node> children;

    QString label() const { return properties.value(QStringLiteral("label")).toString(); }
    bool isSeparator() const
    {
        return properties.value(QStringLiteral("type")).toString() == QLatin1String("separator");
    }
    bool isSubmenu() const
    {
        return properties.value(QStringLiteral("children-display")).toString() ==
               QLatin1String("submenu");
    }
    bool enabled() const { return properties.value(QStringLiteral("enabled"), true).toBool(); }
    // -1 means the entry carries no tick state at all, as opposed to 0 for unticked and 1 for
    // ticked.
    int toggleState() const { return properties.value(QStringLiteral("toggle-state"), -1).toInt(); }
};

// Reads one (id, properties, children) structure. The argument is a cursor that moves forward with
// each read, even through a const reference, so the order must match the wire format exactly.
Node readNode(const QDBusArgument &argument)
{
    Node node;
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // Children are wrapped in variants. Qt has no registered type for the structure inside, so
        // it hands over another QDBusArgument, which is read the same way; an empty children array
        // ends the recursion.
        node.children << readNode(child.variant().value<QDBusArgument>());
    }
    argument.endArray();
    argument.endStructure();
    return node;
}

// The desktop's panel reading the item, on a connection of its own.
class Panel
{
public:
    // A named connection is separate from the shared session connection, so the calls cross the
    // bus as those of another process would.
    Panel()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("velmora-test-panel")))
    {}
    ~Panel() { QDBusConnection::disconnectFromBus(QStringLiteral("velmora-test-panel")); }

    // Must come before the first call, because m_service is the destination of every message.
    void attach(const QString &service) { m_service = service; }

    // The item lives on this thread: the call must not block its loop.
    QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                      const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(m_service, path, interface, method);
        message.setArguments(arguments);
        // The reply times out after 20 seconds, before the 30 second wait below gives up, so an
        // unanswered call ends as an error reply and not as a pending one.
        QDBusPendingCall pending = m_bus.asyncCall(message, 20000);
        TestSupport::waitUntil([&] { return pending.isFinished(); }, 30000);
        EXPECT_TRUE(pending.isFinished());
        return pending.reply();
    }
    Node layout()
    {
        // Asks for the whole tree: parent 0 is the root, depth -1 means no limit, and the empty
        // list selects all properties.
        const QDBusMessage reply =
            call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                 QStringLiteral("GetLayout"), {0, -1, QStringList()});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // The expectation above does not stop the test, so a failed call ends here with an empty
        // node. A good reply holds the revision first and the layout second.
        if (reply.arguments().size() < 2)
            return {};
        return readNode(reply.arguments().at(1).value<QDBusArgument>());
    }
    void click(int id)
    {
        // D-Bus matches argument types strictly: the event data has to travel as a variant and the
        // timestamp as an unsigned number, hence QDBusVariant and 0u.
        call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
             QStringLiteral("Event"),
             {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    }
    // Joins the pixels of all sizes the icon offers, so two results can be compared to tell
    // whether the icon changed.
    QByteArray iconPixels()
    {
        const QDBusMessage reply =
            call(QStringLiteral("/StatusNotifierItem"),
                 QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                 {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("IconPixmap")});
        if (reply.arguments().isEmpty())
            return {};
        const QDBusArgument pixmaps =
            reply.arguments().at(0).value<QDBusVariant>().variant().value<QDBusArgument>();
        QByteArray pixels;
        pixmaps.beginArray();
        while (!pixmaps.atEnd()) {
            int width = 0, height = 0;
            QByteArray bytes;
            pixmaps.beginStructure();
            // Width and height are not used, but have to be read to reach the bytes.
            pixmaps >> width >> height >> bytes;
            pixmaps.endStructure();
            pixels += bytes;
        }
        pixmaps.endArray();
        return pixels;
    }

private:
    QDBusConnection m_bus;
    QString m_service;
};

class MenuBarTrayTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Leaves watcher null, which SetUp takes as the sign to skip each test.
        if (qEnvironmentVariableIsEmpty("VELMORA_TEST_SERVICES"))
            return;
        // The watcher answers from its own thread: Qt asks it synchronously.
        watcherThread = new QThread;
        watcher = new StatusNotifierWatcher;
        watcher->moveToThread(watcherThread);
        watcherThread->start();
        // Registered on its thread: the export's helpers are its children.
        bool registered = false;
        // The blocking call makes it sound to write to the local registered from the other thread,
        // and to read it right after. It needs the watcher's thread to be running already, and
        // would deadlock if called from that thread.
        QMetaObject::invokeMethod(
            watcher,
            [&registered] {
                QDBusConnection bus = QDBusConnection::connectToBus(
                    QDBusConnection::SessionBus, QStringLiteral("velmora-test-watcher"));
                // The object is exported before the service name is claimed, so whoever sees the
                // name can already call it.
                registered = bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher,
                                                QDBusConnection::ExportAllContents) &&
                             bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
            },
            Qt::BlockingQueuedConnection);
        ASSERT_TRUE(registered);
    }
    static void TearDownTestSuite()
    {
        // Nothing was set up when the suite was skipped.
        if (!watcherThread)
            return;
        QDBusConnection::disconnectFromBus(QStringLiteral("velmora-test-watcher"));
        watcherThread->quit();
        // The watcher may be deleted from this thread only after its own has ended.
        watcherThread->wait();
        delete watcher;
        delete watcherThread;
    }
    void SetUp() override
    {
        if (!watcher)
            GTEST_SKIP() << "needs scripts/with-test-services";
    }

    // Built from the live fixture on each call. The tray gets it as a callback, so changing
    // recording or the login item shows up at the next rebuild.
    MenuBarMenu::State state() const
    {
        MenuBarMenu::State value;
        value.dictation = recording ? DictationPhase::recording : DictationPhase::idle;
        value.inputs = {{3, QStringLiteral("mic"), QStringLiteral("USB"),
                         QStringLiteral("Mikrofon USB"), false}};
        value.launchesAtLogin = login.isEnabled();
        value.loginItemUnavailable = login.isUnavailable();
        return value;
    }
    // Only the two actions that the test clicks are set; the other callbacks stay empty.
    MenuBarMenu::Actions actions()
    {
        MenuBarMenu::Actions value;
        value.setLaunchAtLogin = [this](bool on) { login.setEnabled(on); };
        value.openMain = [this](MainSection section) { presenter.openMain(section); };
        return value;
    }
    // Searches the top level only and returns a pointer into root, so root has to outlive the
    // result; nullptr if no label matches.
    static const Node *entry(const Node &root, const QString &label)
    {
        for (const Node &node : root.children) {
            if (node.label() == label)
                return &node;
        }
        return nullptr;
    }

    static inline QThread *watcherThread = nullptr;
    static inline StatusNotifierWatcher *watcher = nullptr;
    // The order of these members matters: defaults needs scratch, settings needs defaults,
    // presenter needs settings, and login needs scratch. Files are kept in the scratch directory,
    // away from the user's own settings and autostart entries.
    TestSupport::ScratchDir scratch;
    UserDefaults defaults = UserDefaults::atPath(scratch.file(QStringLiteral("settings.json")));
    AppSettings settings{defaults};
    WindowPresenter presenter{settings};
    LaunchAtLogin login{{scratch.file(QStringLiteral("autostart/com.velmora.app.desktop")),
                         QStringLiteral("/usr/bin/velmora"), scratch.path()}};
    bool recording = false;
};

TEST_F(MenuBarTrayTest, ThePanelReadsTheMenuAndItsClicksAct)
{
    QMainWindow main;
    main.setObjectName(QStringLiteral("main"));
    main.setWindowTitle(QStringLiteral("Velmora"));
    main.resize(300, 200);

    MenuBarItem tray([this] { return state(); }, actions());
    // Links a change of the login item to a new menu; the tick polled for below relies on it.
    QObject::connect(&login, &LaunchAtLogin::statusChanged, &tray, &MenuBarItem::scheduleRebuild);
    tray.show();
    // Registration happens over the bus some time after show, and items().first() needs a
    // non-empty list.
    ASSERT_TRUE(TestSupport::waitUntil([] { return !watcher->items().isEmpty(); }, 30000))
        << "the item never registered with the watcher";
    Panel panel;
    panel.attach(watcher->items().first());

    const Node root = panel.layout();
    QStringList shape;
    for (const Node &node : root.children)
        shape << (node.isSeparator() ? QStringLiteral("-")
                  : node.isSubmenu() ? node.label() + QStringLiteral(" >")
                                     : node.label());
    EXPECT_EQ(shape,
              (QStringList{"Rozpocznij dyktowanie (Prawy Alt)", "Nagraj spotkanie",
                           "Nowa notatka głosowa", "Kopiuj ostatnią transkrypcję", "Mikrofon >",
                           "Tryb AI >", "-", "Otwórz Velmora", "Sprawdź aktualizacje…",
                           "Ustawienia...", "-", "Ukryj ikonę na pasku zadań",
                           "Uruchamiaj przy logowaniu", "-", "Zakończ Velmora"}));
    const Node *microphones = entry(root, QStringLiteral("Mikrofon"));
    ASSERT_NE(microphones, nullptr);
    // The system default, a separator and the one device from state().
    ASSERT_EQ(microphones->children.size(), 3);
    EXPECT_EQ(microphones->children[0].toggleState(), 1);
    EXPECT_TRUE(microphones->children[1].isSeparator());
    EXPECT_EQ(microphones->children[2].label(), QStringLiteral("Mikrofon USB"));
    // state() leaves the updater fields at their defaults, which gives a disabled entry.
    EXPECT_FALSE(entry(root, QStringLiteral("Sprawdź aktualizacje…"))->enabled());
    EXPECT_TRUE(entry(root, QStringLiteral("Nagraj spotkanie"))
                    ->properties.contains(QStringLiteral("shortcut")));

    // The login item: one click writes the autostart entry, a second removes it.
    const QString autostart = scratch.file(QStringLiteral("autostart/com.velmora.app.desktop"));
    const Node *loginEntry = entry(root, QStringLiteral("Uruchamiaj przy logowaniu"));
    ASSERT_NE(loginEntry, nullptr);
    EXPECT_EQ(loginEntry->toggleState(), 0);
    panel.click(loginEntry->id);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QFile::exists(autostart); }, 30000));
    // The file exists before the rebuilt menu is published, so the tick needs a wait of its own.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            const Node now = panel.layout();
            const Node *item = entry(now, QStringLiteral("Uruchamiaj przy logowaniu"));
            return item && item->toggleState() == 1;
        },
        30000));
    // Read again, as a rebuild may hand out new ids; loginEntry still points into the first
    // layout.
    const Node ticked = panel.layout();
    panel.click(entry(ticked, QStringLiteral("Uruchamiaj przy logowaniu"))->id);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !QFile::exists(autostart); }, 30000));

    // "Otwórz Velmora" maps the main window.
    ASSERT_FALSE(main.isVisible());
    // The temporary layout lives until the end of the statement, long enough to copy the id out of
    // it.
    panel.click(entry(panel.layout(), QStringLiteral("Otwórz Velmora"))->id);
    // WA_Mapped is set once the window is really mapped, which isVisible does not tell.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return main.testAttribute(Qt::WA_Mapped); }, 30000));

    // The icon follows a take that records.
    const QByteArray idle = panel.iconPixels();
    EXPECT_FALSE(idle.isEmpty());
    recording = true;
    tray.scheduleRebuild();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return panel.iconPixels() != idle; }, 30000));
    EXPECT_TRUE(tray.showsRecording());
    recording = false;
    tray.scheduleRebuild();
    // Not just another change: the pixels must be the same as before the take.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return panel.iconPixels() == idle; }, 30000));
}

} // namespace

#include "MenuBarTrayTest.moc"
