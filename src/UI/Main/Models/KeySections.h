#pragma once

#include "UI/Main/InlineStatus.h"
#include "UI/Main/Models/APIKeyField.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class AppSettings;
class ElevenLabsSTT;
class Enhancer;
class KeyStore;
class OpenRouterModels;
class ToolCaption;

// The state around one provider's key field: what is typed, whether a key
// is stored, the last outcome and the running check. It reloads the stored
// key each time it is shown (through the key store's cache or its queue,
// never a keychain read on this thread), saves trimmed, checks the typed
// text with the provider and removes the key after asking. A stored key
// stays masked; no outcome or log line carries a key.
class KeySection : public QWidget
{
    Q_OBJECT

public:
    using Verify = std::function<QCoro::Task<>(QString key)>;
    using KeyPresence = std::function<void(bool hasKey)>;

    struct Provider
    {
        QString account;
        APIKeyField::Texts texts;
        // Why a save of a blank key stores nothing.
        QString missingKeyText;
        QString relayCaption;
        QString removedToRelayText;
        QString removeToRelayMessage;
        QString removeMessage;
        Verify verify;
        std::function<void()> preferRelay;
    };

    KeySection(Provider provider, KeyStore &keyStore, bool relayAvailable,
               KeyPresence onKeyPresence, std::function<void(const QUrl &)> openUrl,
               QWidget *parent = nullptr);

    // Signing in or out: what a removal says and whether the caption shows;
    // the typed text and the last outcome stay.
    void setRelayAvailable(bool available);

    bool isSaved() const { return m_isSaved; }
    bool isChecking() const { return m_isChecking; }
    const std::optional<InlineStatus> &status() const { return m_status; }
    APIKeyField *field() const { return m_field; }
    ToolCaption *relayCaption() const { return m_caption; }

    // How long the shown section waits for the stored key.
    static constexpr std::chrono::milliseconds loadTimeout{10000};

Q_SIGNALS:
    // The stored key was read (after each showing).
    void loaded();

protected:
    void showEvent(QShowEvent *event) override;
    // After a successful save; the AI section checks the chosen model.
    virtual void keySaved() {}
    void setStatus(std::optional<InlineStatus> status);

private:
    static QCoro::Task<> loadInto(QPointer<KeySection> self, KeyStore &keyStore, QString account);
    static QCoro::Task<> runVerify(QPointer<KeySection> self, Verify verify, QString key);
    void load();
    void save();
    void verify();
    void remove();
    void setSaved(bool saved);
    void setChecking(bool checking);

    Provider m_provider;
    KeyStore &m_keyStore;
    bool m_relayAvailable;
    KeyPresence m_onKeyPresence;
    bool m_isSaved = false;
    bool m_isChecking = false;
    std::optional<InlineStatus> m_status;
    APIKeyField *m_field;
    ToolCaption *m_caption;
    QWidget *m_captionFrame;
};

// The own key of the cloud speech service.
class ElevenLabsSection : public KeySection
{
    Q_OBJECT

public:
    ElevenLabsSection(KeyStore &keyStore, const ElevenLabsSTT &client, AppSettings &settings,
                      bool relayAvailable, KeyPresence onKeyPresence,
                      std::function<void(const QUrl &)> openUrl, QWidget *parent = nullptr);
};

// The own key of the AI service. After a save it fetches the model list
// anew and warns when the chosen model is no longer offered.
class OpenRouterKeySection : public KeySection
{
    Q_OBJECT

public:
    OpenRouterKeySection(KeyStore &keyStore, Enhancer &enhancer, OpenRouterModels &models,
                         AppSettings &settings, bool relayAvailable, KeyPresence onKeyPresence,
                         std::function<void(const QUrl &)> openUrl, QWidget *parent = nullptr);

protected:
    void keySaved() override;

private:
    static QCoro::Task<> checkModel(QPointer<OpenRouterKeySection> self, OpenRouterModels &models,
                                    AppSettings &settings);

    OpenRouterModels &m_models;
    AppSettings &m_settings;
};
