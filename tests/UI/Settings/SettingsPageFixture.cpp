/*
 * Puts the settings page over real settings in a scratch directory and joins it to a single
 * SettingsOutside object for the rest. The getters in services() read that object, while the
 * setters record the call, update its state and emit changed, which the watchers pass on to the
 * page. A test can thus prepare the state before makePage(), or alter it later and emit changed
 * itself. changesDuring() closes the loop by reporting which settings signals an action caused.
 */
#include "SettingsPageFixture.h"

#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassSwitchStyle.h"
#include "UI/Glass/GlassToggleRow.h"
#include "UI/Main/Settings/SettingsView.h"

#include <QDir>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>

SettingsPageFixture::SettingsPageFixture()
    : defaults(UserDefaults::atPath(dir.file("settings.json")))
    , settings(defaults)
    , server(std::make_shared<FakeAudioServer>())
    , layout(new QVBoxLayout(&window))
{
    QDir().mkpath(dir.file("lid/LID0"));
    // The lid's state file is in place, and open, before AudioDevices is given its directory.
    setLid(false);
    devices = std::make_unique<AudioDevices>(
        server,
        AudioDevices::SelectionStore{
            [this] { return settings.micSelection(); },
            [this](const AudioInputSelection &value) { settings.setMicSelection(value); }},
        LidWatchOptions{dir.file("lid"), 20});
    GlassEnvironment::install(&window);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Members go in reverse order, so the window, declared near the end, takes the page with it while
// the settings, devices and outside state still exist.
SettingsPageFixture::~SettingsPageFixture() = default;

void SettingsPageFixture::setLid(bool closed)
{
    TestSupport::writeFile(dir.file("lid/LID0/state"),
                           closed ? "state:      closed\n" : "state:      open\n");
}

SettingsPageServices SettingsPageFixture::services()
{
    SettingsOutside *o = &outside;
    // The context object bounds the connection: once it is destroyed, changed no longer calls back
    // into it.
    const auto watch = [o](QObject *context, std::function<void()> changed) {
        QObject::connect(o, &SettingsOutside::changed, context, [changed] { changed(); });
    };
    return {*devices,
            [](std::optional<Hotkey>) {},
            QStringLiteral("Ctrl+Alt+Super+P"),
            QStringLiteral("Ctrl+Alt+Super+N"),
            {defaults, defaults.suiteName(), systemLanguages, runningCode,
             [o] { return o->recording; }, watch},
            {[o] { return o->login; },
             [o](bool on) {
                 o->loginWrites.append(on);
                 // The state is stored before changed is emitted, so a watcher that reads it back
                 // sees the new value.
                 o->login.enabled = on;
                 Q_EMIT o->changed();
             },
             [o] { ++o->loginRefreshes; }, watch},
            {[o] { return o->updates; }, [o] { ++o->checks; },
             [o](bool on) {
                 o->automaticWrites.append(on);
                 o->updates.automaticChecks = on;
                 Q_EMIT o->changed();
             },
             watch},
            {[o] { return o->anchor; },
             [o] {
                 ++o->anchorConsumed;
                 // Cleared before the signal, so a watcher that looks again finds no request left
                 // to serve.
                 o->anchor.reset();
                 Q_EMIT o->changed();
             },
             watch},
            dataDirectory,
            accountPanel,
            meetingsPanel,
            sessionWays};
}

PageContext SettingsPageFixture::context()
{
    return {settings, mainRouter, toasts, [](const QUrl &) {}, [this] { ++outside.relaunches; },
            false};
}

SettingsView *SettingsPageFixture::makePage()
{
    auto *page = new SettingsView(context(), services());
    show(page);
    return page;
}

void SettingsPageFixture::show(QWidget *widget, QSize size)
{
    // The layout makes the window the widget's parent, and with that its owner.
    layout->addWidget(widget);
    window.resize(size);
    window.show();
    layout->activate();
    QCoreApplication::processEvents();
}

void SettingsPageFixture::click(GlassToggleRow *row)
{
    // A failed assertion leaves only this helper. The calling test runs on with its next line.
    ASSERT_NE(row, nullptr);
    GlassSwitch *toggle = row->toggle();
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
}

QStringList SettingsPageFixture::changesDuring(const std::function<void()> &action)
{
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
    const QMetaObject &meta = AppSettings::staticMetaObject;
    // Starting at methodOffset() skips what QObject itself declares, such as destroyed.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        // The leading "2" is what the SIGNAL() macro puts before a signature, and QSignalSpy
        // expects it in a string.
        const QByteArray signal = "2" + method.methodSignature();
        spies.emplace_back(QString::fromLatin1(method.name()),
                           std::make_unique<QSignalSpy>(&settings, signal.constData()));
    }
    action();
    QStringList emitted;
    for (const auto &[name, spy] : spies) {
        // A signal emitted twice is listed twice. The names come grouped in the order of
        // declaration, not in the order of emission, so a test about order has to connect its own
        // slots.
        for (qsizetype n = 0; n < spy->count(); ++n)
            emitted.append(name);
    }
    return emitted;
}
