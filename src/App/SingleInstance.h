#pragma once

#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>
#include <QUrl>

#include <optional>

// Keeps one running copy per user. Every running copy listens on its own
// socket "instance-<pid>.sock" in a private per-user folder; a new launch
// asks the first other copy it finds to come forward, hands it the links
// and files of its command line, and exits.
namespace SingleInstance {

// $XDG_RUNTIME_DIR/velmora, else velmora-<uid> in the temporary folder.
QString socketDirectory(const QProcessEnvironment &environment);

// VELMORA_REPLACES_PID: base 10, optional sign, signed 32-bit; anything
// else counts as absent.
std::optional<qint32> replacedProcessID(const QProcessEnvironment &environment);

// The links ("velmora:" and file URLs) and existing files among the
// arguments after the program path, as URLs.
QList<QUrl> openableArguments(const QStringList &arguments, const QString &workingDirectory);

// True when another copy (neither this process nor the replaced one)
// acknowledged the request to come forward: this launch must exit.
bool handOffIfRunning(const QProcessEnvironment &environment, const QStringList &arguments);

// True when another copy's socket takes a connection; asks it nothing.
bool anotherCopyAnswers(const QProcessEnvironment &environment);

} // namespace SingleInstance

// The running copy's side: answers later launches of the same user.
class SingleInstanceServer : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstanceServer(QObject *parent = nullptr);
    ~SingleInstanceServer() override;

    // Starts listening; false (and logged) when the folder is unsafe or the
    // socket cannot be made.
    bool listen(const QProcessEnvironment &environment);
    void close();
    bool isListening() const;

Q_SIGNALS:
    // Another launch wants the main window brought forward; `startupId` is
    // its launcher's id (empty when it had none).
    void activationRequested(const QByteArray &startupId);
    // Another launch was started with these links or files.
    void openRequested(const QList<QUrl> &urls);

private:
    void accept();

    QLocalServer m_server;
};
