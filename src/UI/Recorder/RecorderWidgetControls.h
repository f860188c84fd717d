#pragma once

#include "Enhancement/AIMode.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// One input device the recorder offers.
struct RecorderMicrophone
{
    QString id;
    QString name;
    bool operator==(const RecorderMicrophone &) const = default;
};

// One entry of a recorder pop-up menu; `action` runs on the main thread
// when the entry is chosen.
struct RecorderMenuItem
{
    QString id;
    QString title;
    std::optional<QString> systemImage;
    bool isChecked = false;
    // A separator precedes the item unless it is the menu's first.
    bool startsGroup = false;
    std::function<void()> action;
};

// What the expanded recorder's rows read and change: the microphone, the
// language, the AI mode, two switches and pause. `changed` fires whenever a
// value read here may have changed. Main thread only.
class RecorderWidgetControls : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QList<RecorderMicrophone> microphones() const = 0;
    // Nothing means the system's default input.
    virtual std::optional<QString> selectedMicrophoneID() const = 0;
    virtual std::optional<QString> currentMicrophoneName() const = 0;
    virtual void selectMicrophone(const std::optional<QString> &id) = 0;
    virtual QString language() const = 0;
    virtual void setLanguage(const QString &code) = 0;
    virtual bool autoCopy() const = 0;
    virtual void setAutoCopy(bool on) = 0;
    virtual bool saveTranscript() const = 0;
    virtual void setSaveTranscript(bool on) = 0;
    virtual QList<AIMode> aiModes() const = 0;
    virtual bool aiEnabled() const = 0;
    virtual AIMode activeAIMode() const = 0;
    // Nothing turns AI rewriting off.
    virtual void selectAIMode(const std::optional<QUuid> &id) = 0;
    virtual void openModes() = 0;
    virtual void togglePause() = 0;

Q_SIGNALS:
    void changed();
};
