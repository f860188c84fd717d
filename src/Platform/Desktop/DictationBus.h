#pragma once

#include "Hotkeys/DictationCommand.h"

#include <QDBusContext>
#include <QObject>

// The running copy's dictation commands on the session bus: name
// "com.velmora.app", object "/com/velmora/app", method `Dictation(s)` of
// "com.velmora.app.Dictation" with a word of DictationCommands::names().
// Only callers of this process's own user are answered.
namespace DictationBus {

inline constexpr char serviceName[] = "com.velmora.app";
inline constexpr char objectPath[] = "/com/velmora/app";
inline constexpr char interfaceName[] = "com.velmora.app.Dictation";

enum class SendResult { done, notRunning, refused };

// The client's side, for `velmora --dictation …`: sends the command to the
// running copy and waits at most `timeoutMs` for its answer.
SendResult send(DictationCommand command, int timeoutMs = 2000);

} // namespace DictationBus

// The running copy's side. Main thread; registers on the session bus while
// it lives.
class DictationBusService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.velmora.app.Dictation")
public:
    explicit DictationBusService(QObject *parent = nullptr);
    ~DictationBusService() override;

    // False (and logged) when the name or the object cannot be had.
    bool registerOnBus();

public Q_SLOTS:
    // The bus method: false for an unknown word.
    bool Dictation(const QString &command);

Q_SIGNALS:
    void commandReceived(DictationCommand command);

private:
    bool callerIsOwnUser() const;

    bool m_registered = false;
};
