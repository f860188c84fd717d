/*
 * Connects a key field to the key store and to the provider's own check. Showing a section starts
 * load(), which fills the field and reports whether a key is stored; save(), verify() and remove()
 * are called back from the field's buttons. Their results pass through setStatus(), setSaved() and
 * setChecking(), which update the section's copy and the field together. Loading and checking run
 * as detached coroutines that test a QPointer after waiting, because the section may be gone by
 * then. The two provider sections supply texts and calls, and the AI one adds a model check after
 * saving.
 */
#include "UI/Main/Models/KeySections.h"

#include "App/Settings/AppSettings.h"
#include "Enhancement/Enhancer.h"
#include "Enhancement/OpenRouterError.h"
#include "Enhancement/OpenRouterModels.h"
#include "Networking/KeyStore.h"
#include "Support/DetachedTask.h"
#include "Support/ErrorText.h"
#include "Transcription/ElevenLabsSTT.h"
#include "UI/Main/Models/CloudSource.h"
#include "UI/Main/Models/ModelsView.h"
#include "UI/Main/Tools/ToolCaption.h"

#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Equal to keyTextInset in APIKeyField.cpp, so the caption lines up with the entry row above it.
constexpr int textInset = 44;

InlineStatus success(const QString &text)
{
    return {text, InlineStatus::Tone::success};
}

InlineStatus failure(const QString &text)
{
    return {text, InlineStatus::Tone::error};
}

} // namespace

// m_field is built from m_provider.texts, so m_provider has to stay declared before it. The
// closing setRelayAvailable() call sets the first removal message; the caption stays hidden until
// a key is known to be saved.
KeySection::KeySection(Provider provider, KeyStore &keyStore, bool relayAvailable,
                       KeyPresence onKeyPresence, std::function<void(const QUrl &)> openUrl,
                       QWidget *parent)
    : QWidget(parent)
    , m_provider(std::move(provider))
    , m_keyStore(keyStore)
    , m_relayAvailable(relayAvailable)
    , m_onKeyPresence(std::move(onKeyPresence))
    , m_field(new APIKeyField(m_provider.texts, {[this] { save(); }, [this] { verify(); },
                                                 [this] { remove(); }, std::move(openUrl)}))
    , m_caption(new ToolCaption(m_provider.relayCaption))
    , m_captionFrame(new QWidget)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_field);
    auto *captionColumn = new QVBoxLayout(m_captionFrame);
    captionColumn->setContentsMargins(textInset, 0, 0, 0);
    captionColumn->addWidget(m_caption);
    column->addWidget(m_captionFrame);
    m_captionFrame->setVisible(false);
    setRelayAvailable(relayAvailable);
}

void KeySection::setRelayAvailable(bool available)
{
    m_relayAvailable = available;
    m_field->setRemoveMessage(available ? m_provider.removeToRelayMessage
                                        : m_provider.removeMessage);
    // The caption speaks of a choice between relay and own key, which exists only when both are
    // there. setSaved() applies the same condition.
    m_captionFrame->setVisible(available && m_isSaved);
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. Loading on those would replace a key being typed with the stored one.
void KeySection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        load();
}

void KeySection::load()
{
    detachTask([this] { return loadInto(this, m_keyStore, m_provider.account); });
}

// Static, with its own copy of the account, so it needs no living section while it waits. The key
// store is held by reference and must outlast the wait.
QCoro::Task<> KeySection::loadInto(QPointer<KeySection> self, KeyStore &keyStore, QString account)
{
    const KeyStore::Lookup<QString> found = co_await keyStore.load(account, loadTimeout);
    if (!self)
        co_return;
    const bool saved = isSavedKey(found.value());
    // A blank stored value such as two spaces does not count as saved: it goes in as typed text,
    // and the section reports no key.
    if (saved)
        self->m_field->setStoredKey(*found.value());
    else
        self->m_field->setTypedKey(found.value().value_or(QString()));
    self->setSaved(saved);
    self->m_onKeyPresence(saved);
    // Sent last, so a listener sees the field, the saved flag and the reported presence already up
    // to date.
    Q_EMIT self->loaded();
}

void KeySection::save()
{
    const QString trimmed = m_field->key().trimmed();
    if (trimmed.isEmpty()) {
        setStatus(failure(m_provider.missingKeyText));
        return;
    }
    // A failed write changes only the status. A key saved earlier still counts as saved.
    try {
        m_keyStore.set(trimmed, m_provider.account);
    } catch (...) {
        setStatus(failure(errorUserText(std::current_exception())));
        return;
    }
    setSaved(true);
    m_onKeyPresence(true);
    setStatus(success(tr("Klucz zapisany w pęku kluczy.")));
    // Comes after the success message because an override may replace that message with a warning.
    keySaved();
}

// Checks the text now in the field, saved or not. The checking flag is set before the task starts,
// which disables the verify button and so keeps a second check from starting by a click.
void KeySection::verify()
{
    setChecking(true);
    detachTask([this] { return runVerify(this, m_provider.verify, m_field->key()); });
}

// The callback and the key are taken by value and live in the coroutine's frame, so a running
// check can finish even after its section is destroyed.
QCoro::Task<> KeySection::runVerify(QPointer<KeySection> self, Verify verify, QString key)
{
    std::optional<InlineStatus> outcome;
    try {
        QCoro::Task<> checking = verify(std::move(key));
        co_await std::move(checking);
        outcome = success(tr("OK, klucz działa."));
    } catch (...) {
        outcome = failure(errorUserText(std::current_exception()));
    }
    if (!self)
        co_return;
    // Success and failure both end here, so the flag is cleared either way and the button comes
    // back. The field hides a status during a check; the new outcome appears once
    // setChecking(false) runs.
    self->setStatus(outcome);
    self->setChecking(false);
}

// The store comes first: if it throws, the field, the saved flag and the route preference stay as
// they were.
void KeySection::remove()
{
    try {
        m_keyStore.remove(m_provider.account);
    } catch (...) {
        setStatus(failure(errorUserText(std::current_exception())));
        return;
    }
    m_field->setTypedKey(QString());
    setSaved(false);
    m_onKeyPresence(false);
    if (m_relayAvailable) {
        // With the relay preference on, CloudSource::resolve(true, true, true) still gives
        // velmora, so a key stored again later does not take over the route by itself.
        m_provider.preferRelay();
        setStatus(success(m_provider.removedToRelayText));
    } else {
        setStatus(success(tr("Klucz usunięty.")));
    }
}

void KeySection::setStatus(std::optional<InlineStatus> status)
{
    m_status = std::move(status);
    m_field->setStatus(m_status);
}

void KeySection::setSaved(bool saved)
{
    m_isSaved = saved;
    m_field->setSaved(saved);
    m_captionFrame->setVisible(m_relayAvailable && saved);
}

void KeySection::setChecking(bool checking)
{
    m_isChecking = checking;
    m_field->setChecking(checking);
}

// The callbacks capture the client and the settings by reference, so both must outlive the
// section, and the client also any check still running. The designated initialisers have to follow
// the order of the fields in Provider.
ElevenLabsSection::ElevenLabsSection(KeyStore &keyStore, const ElevenLabsSTT &client,
                                     AppSettings &settings, bool relayAvailable,
                                     KeyPresence onKeyPresence,
                                     std::function<void(const QUrl &)> openUrl, QWidget *parent)
    : KeySection(
          {.account = QString::fromLatin1(KeyStore::elevenLabsAccount),
           .texts = {tr("Klucz API chmury"), QStringLiteral("sk_..."), tr("Skąd wziąć klucz"),
                     ModelsView::elevenLabsKeysURL()},
           .missingKeyText = STTError::missingKey().userMessage(),
           .relayCaption = tr("Z własnym kluczem wybierzesz powyżej, czy chmura działa przez "
                              "Velmora, czy przez Twój klucz."),
           .removedToRelayText = tr("Klucz usunięty. Działa Chmura Velmora."),
           .removeToRelayMessage = tr("Transkrypcja w chmurze pójdzie wtedy przez Chmurę Velmora."),
           .removeMessage = tr("Nagrania będą wtedy przepisywane na tym komputerze, modelem "
                               "lokalnym, dopóki nie dodasz klucza ponownie."),
           .verify = [&client](QString key) { return client.verify(std::move(key)); },
           .preferRelay = [&settings] { settings.setSttVelmora(true); }},
          keyStore, relayAvailable, std::move(onKeyPresence), std::move(openUrl), parent)
{}

OpenRouterKeySection::OpenRouterKeySection(KeyStore &keyStore, Enhancer &enhancer,
                                           OpenRouterModels &models, AppSettings &settings,
                                           bool relayAvailable, KeyPresence onKeyPresence,
                                           std::function<void(const QUrl &)> openUrl,
                                           QWidget *parent)
    : KeySection(
          {.account = QString::fromLatin1(KeyStore::openRouterAccount),
           .texts = {tr("Klucz API do AI"), QStringLiteral("sk-or-..."), tr("Skąd wziąć klucz"),
                     ModelsView::openRouterKeysURL()},
           .missingKeyText = OpenRouterError::missingKey().userMessage(),
           .relayCaption = tr("Z własnym kluczem wybierzesz poniżej inny model niż Velmora AI."),
           .removedToRelayText = tr("Klucz usunięty. Działa Velmora AI."),
           .removeToRelayMessage = tr("Poprawianie przez AI przejdzie wtedy na Velmora AI."),
           .removeMessage = tr("Poprawianie przez AI przestanie wtedy działać, dopóki nie dodasz "
                               "klucza ponownie."),
           .verify = [&enhancer](QString key) { return enhancer.verifyKey(std::move(key)); },
           .preferRelay = [&settings] { settings.setAiVelmora(true); }},
          keyStore, relayAvailable, std::move(onKeyPresence), std::move(openUrl), parent)
    , m_models(models)
    , m_settings(settings)
{}

// Does not hold up the save: the key is already stored and reported, and the list is fetched in a
// detached task.
void OpenRouterKeySection::keySaved()
{
    detachTask([this] { return checkModel(this, m_models, m_settings); });
}

QCoro::Task<> OpenRouterKeySection::checkModel(QPointer<OpenRouterKeySection> self,
                                               OpenRouterModels &models, AppSettings &settings)
{
    QCoro::Task<> refreshing = models.refresh(true);
    co_await std::move(refreshing);
    if (!self)
        co_return;
    // Read after the refresh, so a model chosen in the meantime is the one checked.
    const QString model = settings.aiModel();
    // An empty list says nothing about the model, so it gives no warning. Otherwise the warning
    // replaces the success message, while the key stays stored.
    if (!models.models().isEmpty() && !models.isKnown(model))
        self->setStatus(failure(
            tr("Klucz zapisany, ale model %1 nie jest już dostępny. Wybierz inny.").arg(model)));
}
