#pragma once

#include "Meetings/SpeechDetectorStatus.h"
#include "Transcription/LocalModelStore.h"

#include <QLocale>
#include <QWidget>

#include <optional>

class GlassButton;
class GlassLabel;
class GlassMenuValue;
class GlassSecureField;
class GlassToggleRow;
class OnboardingModel;
class OnboardingProgressTrack;
class QVBoxLayout;

// The speech step: the on-device model with its live state and the one
// action it allows, the transcription language, and, folded under "Użyj
// chmury", the switch to cloud transcription, which waits for an account
// or an own key and takes the key in place. A download goes on in the
// model store after the step is left.
class ModelStep : public QWidget
{
    Q_OBJECT

public:
    explicit ModelStep(OnboardingModel &model, QWidget *parent = nullptr);

    // The locale's name of a language, first letter upper-cased; the code
    // upper-cased when the locale has none.
    static QString languageName(const QString &code, const QLocale &locale);
    // The picker's value text for a stored language ("auto" or a code).
    static QString languageValue(const QString &stored, const QLocale &locale);
    // The download's share as a whole percent, halves away from zero.
    static int percent(double fraction);
    // The status line of the model store's state ("" for ready, which
    // shows a badge instead).
    static QString statusText(const LocalModelStore::Status &status);
    // The meeting speech detector's line; nothing while its model is missing.
    static std::optional<QString> speechDetectorLine(const SpeechDetectorStatus::State &state);
    // The title of the one action a state allows, if any.
    static std::optional<QString> actionTitle(const LocalModelStore::Status &status);

    GlassButton *actionButton() const { return m_action; }
    GlassLabel *statusLabel() const { return m_statusText; }
    OnboardingProgressTrack *progress() const { return m_progress; }
    GlassMenuValue *languageMenu() const { return m_language; }
    bool isCloudExpanded() const { return m_cloudExpanded; }
    void setCloudExpanded(bool expanded);
    GlassToggleRow *cloudToggle() const { return m_cloudToggle; }
    QWidget *cloudContent() const { return m_cloudContent; }
    GlassLabel *keyMessage() const { return m_keyMessage; }
    QWidget *cloudButton() const { return m_cloudButton; }
    QWidget *readyBadge() const { return m_readyBadge; }
    // With neither an account nor an own key: what the cloud needs, and the key's field.
    GlassLabel *cloudNeeds() const { return m_cloudNeeds; }
    GlassSecureField *keyField() const { return m_keyField; }
    GlassButton *saveKeyButton() const { return m_saveKey; }

private:
    QWidget *makeModelRow();
    QWidget *makeLanguageRow();
    QWidget *makeCloudSection();
    QWidget *makeKeyEntry();
    bool hasStoredSecret(const char *account) const;
    void saveCloudKey();
    void showStatus();

    OnboardingModel &m_model;
    QVBoxLayout *m_statusSlot = nullptr;
    QWidget *m_statusView = nullptr;
    GlassLabel *m_statusText = nullptr;
    OnboardingProgressTrack *m_progress = nullptr;
    QWidget *m_readyBadge = nullptr;
    GlassButton *m_action = nullptr;
    QWidget *m_actionSlot = nullptr;
    GlassMenuValue *m_language = nullptr;
    QWidget *m_cloudButton = nullptr;
    QWidget *m_chevron = nullptr;
    QWidget *m_cloudContent = nullptr;
    GlassLabel *m_keyMessage = nullptr;
    GlassToggleRow *m_cloudToggle = nullptr;
    QWidget *m_keyEntry = nullptr;
    GlassLabel *m_cloudNeeds = nullptr;
    GlassSecureField *m_keyField = nullptr;
    GlassButton *m_saveKey = nullptr;
    bool m_cloudExpanded = false;
};
