// The accessibility library's connections are served on the bus thread,
// never from GLib's default context, which Qt's event loop runs on the
// interface thread.

#include "Platform/Accessibility/AtspiBus.h"

#include <QProcess>

#include <atspi/atspi.h>
// Not whole by itself: needs the types of the header above.
#include <atspi/atspi-gmain.h>
#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::thread::id busThread()
{
    std::promise<std::thread::id> id;
    auto result = id.get_future();
    AtspiBus::shared().post([&id] { id.set_value(std::this_thread::get_id()); });
    return result.get();
}

struct ConnectionCloser
{
    void operator()(DBusConnection *connection) const
    {
        // Closed on the thread whose context serves it.
        std::promise<void> closed;
        AtspiBus::shared().post([connection, &closed] {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
            closed.set_value();
        });
        closed.get_future().wait();
    }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;

Connection privateSessionConnection()
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection *connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    dbus_error_free(&error);
    if (connection)
        dbus_connection_set_exit_on_disconnect(connection, FALSE);
    return Connection(connection);
}

void noteThread(DBusPendingCall *pending, void *data)
{
    static_cast<std::promise<std::thread::id> *>(data)->set_value(std::this_thread::get_id());
    dbus_pending_call_unref(pending);
}

// Asks the bus daemon for its id and gives the thread its answer came in on.
std::future<std::thread::id> askForId(DBusConnection *connection,
                                      std::promise<std::thread::id> &answered)
{
    DBusMessage *call = dbus_message_new_method_call(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId");
    DBusPendingCall *pending = nullptr;
    dbus_connection_send_with_reply(connection, call, &pending, 5000);
    dbus_message_unref(call);
    if (pending)
        dbus_pending_call_set_notify(pending, &noteThread, &answered, nullptr);
    return answered.get_future();
}

} // namespace

// The library opens a direct connection to each application and hands it
// GLib's default context; nothing but the bus thread may serve it.
TEST(AtspiBusTest, AConnectionGivenTheDefaultContextIsServedOnTheBusThread)
{
    if (!AtspiBus::shared().isAvailable())
        GTEST_SKIP() << "no accessibility bus";
    const std::thread::id bus = busThread();
    const Connection connection = privateSessionConnection();
    ASSERT_TRUE(connection);

    std::promise<std::thread::id> answered;
    std::future<std::thread::id> thread;
    AtspiBus::shared().post([&] {
        atspi_dbus_connection_setup_with_g_main(connection.get(), g_main_context_default());
        thread = askForId(connection.get(), answered);
    });
    busThread(); // the set-up has run

    // This thread never runs the default context: the answer must come anyway.
    ASSERT_EQ(thread.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(thread.get(), bus);
}

// A pool job that holds the bus's last user when the program returns ends
// before the bus's thread does, and the program exits.
TEST(AtspiBusTest, AProgramExitsWithAPoolJobStillHoldingTheBus)
{
    QProcess child;
    child.start(QStringLiteral(VELMORA_POOL_EXIT_CHILD), {});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool exited = child.waitForFinished(20000);
    if (!exited)
        child.kill();
    ASSERT_TRUE(exited) << "the program hangs at exit";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}
