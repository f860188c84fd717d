#pragma once

#include "UI/Glass/GlassAnimator.h"

#include "Enhancement/OpenRouterModel.h"
#include "UI/Main/Models/CloudSource.h"
#include "UI/Main/Models/ModelsPageServices.h"
#include "UI/Main/PageContext.h"
#include "UI/Main/SettingsLevel.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class ElevenLabsSection;
class GlassRow;
class GlassSegmentedPicker;
class GlassToggleRow;
class LegacyParakeetRow;
class LocalModelSection;
class ModelPicker;
class OpenRouterKeySection;
class QVBoxLayout;
class SourcePicker;
class ToolCaption;
class ToolPage;

// The speech route summary of the basic level.
class CloudSummary : public QWidget
{
    Q_OBJECT

public:
    struct Texts
    {
        QString subtitle;
        QString caption;
        QString button;
        bool operator==(const Texts &) const = default;
    };
    static Texts texts(CloudSource source);

    CloudSummary(CloudSource source, std::function<void()> onChange, QWidget *parent = nullptr);
    GlassRow *row() const { return m_row; }

private:
    GlassRow *m_row;
};

// The AI route summary of the basic level.
class AISummary : public QWidget
{
    Q_OBJECT

public:
    // The chosen model's name from the list, or its id when the list lacks it.
    static QString modelName(const QList<OpenRouterModel> &models, const QString &id);
    static QString subtitle(CloudSource source, const QString &modelName);

    AISummary(CloudSource source, const OpenRouterModels &models, const QString &model,
              std::function<void()> onChange, QWidget *parent = nullptr);
    GlassRow *row() const { return m_row; }

private:
    GlassRow *m_row;
};

// The models page: which engine turns speech into text, the local model,
// the transcription language, the AI modes and the AI switch at the basic
// level; the cloud route with the own speech key and the AI key with the
// model list at the advanced level. It owns only the level and whether own
// keys are stored; everything else is the services' and the settings'.
class ModelsView : public QWidget
{
    Q_OBJECT

public:
    ModelsView(const PageContext &context, ModelsPageServices services, QWidget *parent = nullptr);

    static QUrl elevenLabsKeysURL();
    static QUrl openRouterKeysURL();

    SettingsLevel level() const { return m_level; }
    void setLevel(SettingsLevel level);
    bool relayAvailable() const;
    bool hasOwnCloudKey() const { return m_hasOwnCloudKey; }
    bool hasOwnAIKey() const { return m_hasOwnAIKey; }
    CloudSource speechRoute() const;
    CloudSource aiRoute() const;

    ToolPage *page() const { return m_page; }
    SettingsLevelPicker *levelPicker() const { return m_levelPicker; }
    // Basic level (null at the advanced level).
    GlassSegmentedPicker *enginePicker() const { return m_enginePicker; }
    CloudSummary *cloudSummary() const { return m_cloudSummary; }
    // The cloud summary and its separator, opened and closed under a spring
    // as the engine changes.
    QWidget *cloudBlock() const { return m_cloudBlock; }
    // The shown level's panels.
    QWidget *content() const { return m_content; }
    // The summaries' way to the route controls: the advanced level, fading in.
    void showAdvanced();
    static constexpr SpringParameters engineSpring{0.38, 0.85};
    LocalModelSection *localModel() const { return m_localModel; }
    LegacyParakeetRow *legacyRow() const { return m_legacyRow; }
    QWidget *aiModesPanel() const { return m_aiModesPanel; }
    AISummary *aiSummary() const { return m_aiSummary; }
    // Advanced level (null at the basic level).
    SourcePicker *sourcePicker() const { return m_sourcePicker; }
    ToolCaption *localEngineCaption() const { return m_localCaption; }
    ModelPicker *modelPicker() const { return m_modelPicker; }

Q_SIGNALS:
    // The appearance check of the stored keys ended.
    void keysChecked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    static QCoro::Task<> checkKeys(QPointer<ModelsView> self, KeyStore &keyStore);
    void fetchModelsWhenRouted();
    void build();
    // Signing in or out: the shown level follows in place, keeping what is
    // typed, chosen or open on it.
    void accountChanged();
    QWidget *buildBasic();
    QWidget *buildAdvanced();
    void sync();
    void syncEngine();
    void showCloudBlock();
    void showLevelFade();
    void syncAISummary();

    AppSettings &m_settings;
    std::function<void(const QUrl &)> m_openUrl;
    ModelsPageServices m_services;
    SettingsLevel m_level = SettingsLevel::basic;
    bool m_hasOwnCloudKey = false;
    bool m_hasOwnAIKey = false;
    ToolPage *m_page;
    SettingsLevelPicker *m_levelPicker;
    QWidget *m_content = nullptr;

    GlassSegmentedPicker *m_enginePicker = nullptr;
    QVBoxLayout *m_engineRows = nullptr;
    QPointer<CloudSummary> m_cloudSummary;
    // The summary of the cloud route being closed, gone once closed.
    QPointer<CloudSummary> m_closingSummary;
    QWidget *m_cloudBlock = nullptr;
    QVBoxLayout *m_cloudRows = nullptr;
    QWidget *m_cloudSeparator = nullptr;
    SpringValue *m_cloudReveal;
    SpringValue *m_levelFade;
    std::optional<bool> m_cloudShown;
    LocalModelSection *m_localModel = nullptr;
    QWidget *m_legacySeparator = nullptr;
    LegacyParakeetRow *m_legacyRow = nullptr;
    QWidget *m_aiModesPanel = nullptr;
    GlassToggleRow *m_aiToggle = nullptr;
    QVBoxLayout *m_aiRows = nullptr;
    QPointer<AISummary> m_aiSummary;

    SourcePicker *m_sourcePicker = nullptr;
    QWidget *m_sourceSeparator = nullptr;
    ToolCaption *m_localCaption = nullptr;
    ModelPicker *m_modelPicker = nullptr;
    ElevenLabsSection *m_cloudKey = nullptr;
    OpenRouterKeySection *m_aiKey = nullptr;
};
