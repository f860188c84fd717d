#include "Platform/Portal/RemoteDesktopPortal.h"
#include "Output/KeySynth.h"
#include "Output/KeyboardLayout.h"
#include "Output/KeyboardLayoutSource.h"
#include "Output/TextOutput.h"
#include "Platform/Portal/PortalKeyPoster.h"
#include "Platform/Portal/PortalPasteboard.h"
#include "Support/Settings/UserDefaults.h"

#include "support/Await.h"
#include "support/PortalStandIn.h"
#include "support/TestSupport.h"

#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString plainText = QString::fromLatin1(TextOutput::plainTextType);

// Evdev positions of the keys the paste chord uses.
constexpr int leftControl = 29, keyV = 47;

class LayoutStandIn : public KeyboardLayoutSource
{
public:
    explicit LayoutStandIn(QString id, quint32 v)
        : m_id(std::move(id))
        , m_v(v)
    {}
    bool isAvailable() override { return true; }
    std::optional<QString> sourceID() override { return m_id; }
    std::optional<quint32> resolveKeyCode(char character) override
    {
        return character == 'v' ? std::optional(m_v) : std::nullopt;
    }

private:
    QString m_id;
    quint32 m_v;
};

class RemoteDesktopPortalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // behaviour() is virtual and is called from SetUp because a call from the base constructor
        // would not reach the override of a derived fixture.
        standIn = std::make_unique<PortalStandIn>(behaviour());
        ASSERT_TRUE(standIn->isServing());
    }

    QVariantMap optionsOf(const QString &member, int index = 0) const
    {
        const auto calls = standIn->calls(member);
        // The options are the last argument of a portal call, and `index` counts calls of the same
        // member from 0. A call that was not made gives an empty map, so the test fails on its
        // expectation rather than on an index.
        return index < calls.size() ? calls[index].arguments.constLast().toMap() : QVariantMap();
    }

    virtual PortalStandIn::Behaviour behaviour() const { return PortalStandIn::Behaviour(); }

    QTemporaryDir dir;
    UserDefaults settings = UserDefaults::atPath(dir.filePath(QStringLiteral("settings.json")));
    std::unique_ptr<PortalStandIn> standIn;
    // Order matters: the settings come before the portal that uses them, and `shared` before the
    // reference and the poster made from it.
    std::shared_ptr<RemoteDesktopPortal> shared = std::make_shared<RemoteDesktopPortal>(settings);
    RemoteDesktopPortal &portal = *shared;
    PortalKeyPoster poster{shared};
};

TEST_F(RemoteDesktopPortalTest, AsksForTheKeyboardOnceAndKeepsTheRestoreToken)
{
    EXPECT_EQ(poster.availability(), KeyEventPosting::Availability::refused)
        << "not granted before the desktop answered";
    ASSERT_TRUE(TestAwait::run(portal.start()));
    EXPECT_TRUE(portal.canType());
    EXPECT_TRUE(portal.hasClipboard());
    EXPECT_EQ(poster.availability(), KeyEventPosting::Availability::ready);
    QStringList order;
    for (const auto &call : standIn->calls())
        order.append(call.member);
    // The whole sequence is pinned: the devices and the clipboard are asked for after the session
    // exists and before Start, which is what grants them.
    EXPECT_EQ(order, (QStringList{QStringLiteral("Register"), QStringLiteral("CreateSession"),
                                  QStringLiteral("SelectDevices"),
                                  QStringLiteral("RequestClipboard"), QStringLiteral("Start")}));
    EXPECT_EQ(standIn->calls(QStringLiteral("Register")).value(0).arguments.value(0),
              QStringLiteral("com.velmora.app"));
    const QVariantMap devices = optionsOf(QStringLiteral("SelectDevices"));
    EXPECT_EQ(devices.value(QStringLiteral("types")).toUInt(), 1u) << "the keyboard only";
    // Mode 2 asks for a grant that lasts until it is revoked, and such a grant comes with a
    // restore token.
    EXPECT_EQ(devices.value(QStringLiteral("persist_mode")).toUInt(), 2u);
    EXPECT_FALSE(devices.contains(QStringLiteral("restore_token")));
    EXPECT_EQ(settings.string(QString::fromLatin1(RemoteDesktopPortal::restoreTokenKey)),
              QStringLiteral("restore-1"));

    // The next start of the program hands the token back, and keeps the new one.
    RemoteDesktopPortal next(settings);
    ASSERT_TRUE(TestAwait::run(next.start()));
    // Index 1 is the second start's call. A token is spent when used, so restore-2 must replace
    // restore-1 in the settings.
    EXPECT_EQ(optionsOf(QStringLiteral("SelectDevices"), 1).value(QStringLiteral("restore_token")),
              QStringLiteral("restore-1"));
    EXPECT_EQ(settings.string(QString::fromLatin1(RemoteDesktopPortal::restoreTokenKey)),
              QStringLiteral("restore-2"));
}

TEST_F(RemoteDesktopPortalTest, ThePasteChordIsTypedAtTheLayoutsPositions)
{
    ASSERT_TRUE(TestAwait::run(portal.start()));
    struct Case
    {
        const char *layout;
        // The same key in two numberings, X being evdev plus 8: 55 and 47 for Polish, 60 and 52
        // for Dvorak.
        quint32 xV;
        int evdevV;
    };
    // Polish keeps V where US has it; Dvorak moves it.
    for (const Case c : {Case{"pl#0", 55, keyV}, Case{"us(dvorak)#0", 60, 52}}) {
        SCOPED_TRACE(c.layout);
        LayoutStandIn source(QString::fromLatin1(c.layout), c.xV);
        KeyboardLayout layout(source);
        KeySynth synth(
            poster, layout, [] { return true; }, nullptr, 0ms);
        const auto before = standIn->typedKeys().size();
        ASSERT_TRUE(TestAwait::run(synth.postPaste()));
        ASSERT_TRUE(
            TestSupport::waitUntil([&] { return standIn->typedKeys().size() == before + 4; }));
        const auto typed = standIn->typedKeys().mid(before);
        const QList<std::pair<int, bool>> expected{
            {leftControl, true}, {c.evdevV, true}, {c.evdevV, false}, {leftControl, false}};
        EXPECT_EQ(typed, expected);
    }
}

class RefusedRemoteDesktopTest : public RemoteDesktopPortalTest,
                                 public ::testing::WithParamInterface<const char *>
{
protected:
    PortalStandIn::Behaviour behaviour() const override
    {
        PortalStandIn::Behaviour refusing;
        // Only the step named by the parameter is refused; the steps before it succeed, so each
        // run stops the start at a different depth.
        refusing.responseCodes.insert(QString::fromLatin1(GetParam()), 1);
        return refusing;
    }
};

TEST_P(RefusedRemoteDesktopTest, NothingIsTypedAndTheRefusalIsKept)
{
    EXPECT_FALSE(TestAwait::run(portal.start()));
    EXPECT_EQ(portal.state(), RemoteDesktopPortal::State::refused);
    EXPECT_EQ(poster.availability(), KeyEventPosting::Availability::refused);
    EXPECT_FALSE(poster.post(37, true));
    EXPECT_FALSE(settings.contains(QString::fromLatin1(RemoteDesktopPortal::restoreTokenKey)));
    // A refused CreateSession leaves no session to end; the later two steps do, and the client
    // must close it.
    if (QLatin1String(GetParam()) != QLatin1String("CreateSession")) {
        ASSERT_TRUE(TestSupport::waitUntil([this] {
            return !standIn->calls(QStringLiteral("Close")).isEmpty();
        })) << "the half-made session is ended";
    }
    EXPECT_TRUE(standIn->calls(QStringLiteral("NotifyKeyboardKeycode")).isEmpty());
}

// Each TEST_P of this fixture runs once per step, the delivery test further down included.
INSTANTIATE_TEST_SUITE_P(Steps, RefusedRemoteDesktopTest,
                         ::testing::Values("CreateSession", "SelectDevices", "Start"));

TEST_F(RemoteDesktopPortalTest, ALostSessionStopsTyping)
{
    ASSERT_TRUE(TestAwait::run(portal.start()));
    QSignalSpy lost(&portal, &RemoteDesktopPortal::lost);
    standIn->closeSession(portal.sessionHandle());
    ASSERT_TRUE(TestSupport::waitUntil([&lost] { return lost.count() == 1; }));
    EXPECT_FALSE(portal.canType());
    // Lost is told apart from refused: the desktop had granted this session and then ended it.
    EXPECT_EQ(poster.availability(), KeyEventPosting::Availability::lost);
    EXPECT_FALSE(poster.post(37, true));

    // The portal itself going away ends it too.
    ASSERT_TRUE(TestAwait::run(portal.start()));
    standIn.reset();
    ASSERT_TRUE(TestSupport::waitUntil([&lost] { return lost.count() == 2; }));
    EXPECT_FALSE(portal.canType());
}

// The clipboard the program falls back to while the session has none.
class MemoryPasteboard : public Pasteboard
{
public:
    qint64 changeCount() const override { return changes; }
    PasteboardSnapshot read() const override { return {items, true}; }
    void clear() override
    {
        items.clear();
        ++changes;
    }
    bool write(const QList<PasteboardSnapshot::Item> &written) override
    {
        items = written;
        ++changes;
        return true;
    }
    QList<PasteboardSnapshot::Item> items;
    qint64 changes = 0;
};

TEST_P(RefusedRemoteDesktopTest, ADeliveryLeavesItsTextOnTheClipboardWithTheMessage)
{
    EXPECT_FALSE(TestAwait::run(portal.start()));
    auto fallback = std::make_unique<MemoryPasteboard>();
    // The reference stays valid after the move below, as the pasteboard then owns the same object.
    MemoryPasteboard &userClipboard = *fallback;
    userClipboard.items = {{{plainText, QByteArrayLiteral("the user's")}}};
    PortalPasteboard pasteboard(shared, std::move(fallback));
    LayoutStandIn source(QStringLiteral("pl#0"), 55);
    KeyboardLayout layout(source);
    KeySynth synth(
        poster, layout, [] { return true; }, nullptr, 0ms);
    TextOutput output(
        pasteboard, [&synth] { return synth.postPaste(); }, TextOutput::Timing{10ms, 50ms, 0ms});
    // Gives the output the poster whose availability is `refused` here, from which it can tell
    // that no paste will be typed.
    output.setTyping(&poster);

    const OutputResult result =
        TestAwait::run(output.deliver(QStringLiteral("Zażółć"), OutputSettings(), PasteTarget{}));
    EXPECT_TRUE(result.noWayToType);
    EXPECT_EQ(result.failure, QStringLiteral("Skopiowano - naciśnij Ctrl+V"));
    ASSERT_EQ(userClipboard.items.size(), 1);
    // Looked up by type, since the item may hold further types beside the text. The expected text
    // ends in a space that the delivery appends: Zażółć becomes Zażółć plus one space.
    const auto text = std::find_if(userClipboard.items[0].cbegin(), userClipboard.items[0].cend(),
                                   [](const auto &entry) { return entry.type == plainText; });
    ASSERT_NE(text, userClipboard.items[0].cend());
    EXPECT_EQ(text->data, QStringLiteral("Zażółć ").toUtf8()) << "left for a paste by hand";
    EXPECT_FALSE(output.hasPendingRestore()) << "nothing puts the user's clipboard over it";
    EXPECT_TRUE(standIn->typedKeys().isEmpty());
}

class PortalPasteboardTest : public RemoteDesktopPortalTest
{
protected:
    void SetUp() override
    {
        RemoteDesktopPortalTest::SetUp();
        // The pasteboard member exists by now but has no session behind it until this start
        // succeeds.
        ASSERT_TRUE(TestAwait::run(portal.start()));
        ASSERT_TRUE(pasteboard.isAvailable());
    }

    // What a program pasting `type` now gets.
    std::optional<QByteArray> paste(const QString &type)
    {
        standIn->requestPaste(portal.sessionHandle(), type);
        // The result is not checked here: when nothing arrives in time the function returns an
        // empty optional and the caller's comparison fails.
        TestSupport::waitUntil([&] { return standIn->handedOver(type).has_value(); });
        return standIn->handedOver(type);
    }

    PortalPasteboard pasteboard{shared};
};

TEST_F(PortalPasteboardTest, AWriteIsOfferedAndHandedToThePastingProgram)
{
    const QByteArray text = QStringLiteral("Zażółć gęślą jaźń").toUtf8();
    const qint64 before = pasteboard.changeCount();
    // Two items are written but the session offers one set of types, so the first item wins; its
    // two types are what read() gives back below.
    ASSERT_TRUE(pasteboard.write({{{plainText, text}, {QStringLiteral("text/plain"), text}},
                                  {{plainText, QByteArrayLiteral("second item loses")}}}));
    EXPECT_GT(pasteboard.changeCount(), before);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return standIn->offeredTypes().has_value(); }));
    EXPECT_EQ(*standIn->offeredTypes(), (QStringList{plainText, QStringLiteral("text/plain")}));
    EXPECT_EQ(paste(plainText), text);
    const PasteboardSnapshot own = pasteboard.read();
    ASSERT_EQ(own.items.size(), 1);
    EXPECT_EQ(own.items[0].size(), 2);
}

TEST_F(PortalPasteboardTest, AnotherProgramsCopyMovesTheCountAndIsReadBack)
{
    ASSERT_TRUE(pasteboard.write({{{plainText, QByteArrayLiteral("ours")}}}));
    const qint64 before = pasteboard.changeCount();
    // The length is given because the data holds zero bytes: without it the array would end after
    // the 8 bytes before the first of them, instead of 14.
    const QByteArray image("\x89PNG\r\n\x1a\n\0\0data", 14);
    standIn->takeSelection(portal.sessionHandle(), {{QStringLiteral("image/png"), image},
                                                    {plainText, QByteArrayLiteral("alt")}});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return pasteboard.changeCount() > before; }));
    const PasteboardSnapshot snapshot = pasteboard.read();
    ASSERT_EQ(snapshot.items.size(), 1);
    ASSERT_TRUE(snapshot.complete);
    QHash<QString, QByteArray> read;
    for (const auto &entry : snapshot.items[0])
        read.insert(entry.type, entry.data);
    EXPECT_EQ(read.value(QStringLiteral("image/png")), image);
    EXPECT_EQ(read.value(plainText), QByteArrayLiteral("alt"));
}

TEST_F(PortalPasteboardTest, ADeliveryIsTypedAndTheUsersClipboardComesBack)
{
    const QByteArray image("\x89PNG-user", 9);
    standIn->takeSelection(portal.sessionHandle(), {{QStringLiteral("image/png"), image}});
    // The copy must have been noticed before the delivery starts, or there would be no image to
    // bring back.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return pasteboard.changeCount() > 0; }));

    LayoutStandIn source(QStringLiteral("pl#0"), 55);
    KeyboardLayout layout(source);
    KeySynth synth(
        poster, layout, [] { return true; }, nullptr, 0ms);
    TextOutput output(
        pasteboard, [&synth] { return synth.postPaste(); }, TextOutput::Timing{10ms, 50ms, 0ms});
    OutputSettings settings;
    // Leaves 300 ms in which the paste below must find the new text, before the user's image is
    // offered again.
    settings.restoreDelay = 300ms;
    const OutputResult result =
        TestAwait::run(output.deliver(QStringLiteral("Cześć"), settings, PasteTarget{}));
    EXPECT_TRUE(result.isPasted());
    ASSERT_TRUE(TestSupport::waitUntil([this] { return standIn->typedKeys().size() == 4; }));
    EXPECT_EQ(paste(plainText), QStringLiteral("Cześć ").toUtf8()) << "the text while pasting";

    ASSERT_TRUE(TestSupport::waitUntil(
        [this] { return standIn->offeredTypes() == QStringList{QStringLiteral("image/png")}; }));
    EXPECT_EQ(paste(QStringLiteral("image/png")), image) << "the user's clipboard afterwards";
}

} // namespace
