#pragma once

#include "Transcription/LocalModelStore.h"
#include "Transcription/STTEngine.h"
#include "UI/Glass/GlassSurface.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class AccessibilityWatcher;
class AppSettings;
class GlassButton;
class GlassLabel;
class MainRouter;
class OldAppDetector;
class Permissions;
class QVBoxLayout;

// One banner: a tinted badge, the message and its buttons on glass.
class MainBanner : public GlassSurfaceWidget
{
    Q_OBJECT

public:
    enum class Tone { warning, danger };
    static QColor color(Tone tone);

    MainBanner(const QString &symbol, Tone tone, const QString &text, GlassSurfaceKind surface,
               const QList<GlassButton *> &actions, QWidget *parent = nullptr);

    Tone tone() const { return m_tone; }
    QString text() const;
    void setText(const QString &text);
    const QList<GlassButton *> &actions() const { return m_actions; }
    GlassLabel *label() const { return m_label; }
    // Buttons of a banner, in the look every banner uses.
    static GlassButton *button(const QString &title);

private:
    Tone m_tone;
    GlassLabel *m_label;
    QList<GlassButton *> m_actions;
};

// The state of the local-model banner; none means no banner.
struct ModelBanner
{
    enum class Kind { missing, downloading };
    Kind kind = Kind::missing;
    int percent = 0;

    bool operator==(const ModelBanner &) const = default;

    static std::optional<ModelBanner> from(STTEngine engine, const LocalModelStore::Status &status);
    // The download fraction as a whole percent, halves away from zero; a
    // fraction that is not a number shows 0, others are kept within 0...100.
    static int percentOf(double fraction);
    QString text() const;
};

// Which banners show, in their order; the page column animates on a change.
struct BannerSignature
{
    bool accessibilityMissing = false;
    bool oldAppRunning = false;
    bool modelBanner = false;
    bool settingsUnsaved = false;
    bool storeTemporary = false;
    bool operator==(const BannerSignature &) const = default;
};

// The stack of banners above every page, brought up to date whenever one
// of the watched values changes: built again when banners or their buttons
// come or go, else only the model banner's text follows the download. Main
// thread only; every source must outlive it.
class MainBanners : public QWidget
{
    Q_OBJECT

public:
    struct Sources
    {
        AppSettings &settings;
        AccessibilityWatcher &accessibility;
        Permissions &permissions;
        OldAppDetector &oldApps;
        LocalModelStore &modelStore;
        std::function<void()> relaunch;
        // The store could not be opened and this session's data lives in
        // memory only; fixed for the process.
        bool storeTemporary = false;
        std::function<void()> openDataFolder = {};
    };

    MainBanners(Sources sources, MainRouter &router, QWidget *parent = nullptr);

    BannerSignature signature() const;
    std::optional<ModelBanner> modelBanner() const;
    const QList<MainBanner *> &banners() const { return m_banners; }

Q_SIGNALS:
    void signatureChanged(BannerSignature signature);

private:
    // What the banners and their buttons are, leaving out what a banner
    // updates in place (the download's percent).
    struct Shape
    {
        bool accessibility = false;
        bool relaunch = false;
        bool oldApp = false;
        std::optional<ModelBanner::Kind> model;
        bool settingsUnsaved = false;
        bool storeTemporary = false;
        bool operator==(const Shape &) const = default;
    };
    Shape shape() const;
    // A settings write failed and the user has not closed its banner since.
    bool showsUnsavedSettings() const;
    void refresh();
    void rebuild();

    Sources m_sources;
    std::optional<Shape> m_shape;
    MainBanner *m_modelBanner = nullptr;
    MainRouter &m_router;
    QVBoxLayout *m_stack;
    QList<MainBanner *> m_banners;
    BannerSignature m_signature;
    bool m_unsavedSettingsClosed = false;
};
