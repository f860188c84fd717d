#pragma once

#include "../../Account/FakeAccountService.h"
#include "../../Enhancement/FakeChatService.h"

#include "Account/AccountClient.h"
#include "Account/AccountSettings.h"
#include "Account/AccountStore.h"
#include "Account/CloudRouter.h"
#include "App/Settings/AppSettings.h"
#include "Dictation/ToastPresenting.h"
#include "Enhancement/Enhancer.h"
#include "Enhancement/OpenRouterModels.h"
#include "Meetings/SpeechDetectorStatus.h"
#include "Networking/HTTP.h"
#include "Networking/KeyStore.h"
#include "Support/Settings/UserDefaults.h"
#include "Transcription/ElevenLabsSTT.h"
#include "Transcription/LocalModelStore.h"
#include "Transcription/WhisperEngine.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/Models/ModelsPageServices.h"
#include "UI/Main/PageContext.h"

#include "support/SilentToasts.h"
#include "support/TestSupport.h"

#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// Everything the models page works with, real, against the loopback fakes:
// the AI service (chat, key check and model list), the speech provider's
// key check, and the account service with its relay.
class ModelsPageFixture : public ::testing::Test
{
protected:
    ModelsPageFixture();
    ~ModelsPageFixture() override;

    ModelsPageServices services();
    PageContext context();
    void signIn();
    // A list of models in the service's wire format.
    static std::string modelList(const std::vector<std::array<const char *, 2>> &idsAndNames);
    // Caches `models` as freshly fetched.
    void cacheModels(const QList<OpenRouterModel> &models);

    // Shows `widget` in a window with the glass environment and waits for it.
    void show(QWidget *widget, QSize size = {760, 700});

    TestSupport::ScratchDir dir;
    UserDefaults defaults;
    AppSettings settings;
    FakeChatService ai;
    FakeChatService speech;
    FakeAccountService accountService;
    std::shared_ptr<KeyStore> keys;
    HttpSession llm;
    std::shared_ptr<HttpSession> accountHttp;
    std::unique_ptr<AccountStore> account;
    std::unique_ptr<CloudRouter> cloudRouter;
    std::unique_ptr<Enhancer> enhancer;
    std::unique_ptr<ElevenLabsSTT> stt;
    std::unique_ptr<OpenRouterModels> models;
    WhisperEngine engine;
    TestSupport::ScratchDir legacyRoot;
    std::unique_ptr<LocalModelStore> store;
    SpeechDetectorStatus detector;
    QList<QUrl> opened;
    SelectedSection selection;
    MainRouter mainRouter{selection};
    SilentToasts toasts;
    QWidget window;
    QVBoxLayout *layout;
};
