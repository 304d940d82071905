#pragma once
// One running program per user (and per profile). The first launch listens on a local socket in the user's runtime
// folder; a later launch hands its arguments (links of the application's scheme among them) and
// its working folder to the running one and ends. A socket file left behind by a program that
// died does not block the next start.
#include <QtCore/QObject>
#include <QtCore/QStringList>

class QLocalServer;

namespace host {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `serverName` empty: defaultServerName().
    explicit SingleInstance(QString serverName = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // QUILTA_INSTANCE_SOCKET when set, else "quilta-<user>.socket" in the user's runtime folder
    // ("quilta-<user>-profile-<tag>.socket" for a run with a profile, see host_profile.h).
    static QString defaultServerName();

    enum class Role {
        Primary,    // no other instance: this one now listens (or runs alone when it cannot)
        Secondary,  // the running instance took the arguments: end this process
        Failed,     // another instance answers the socket but did not take the arguments
    };
    Role start(const QStringList& arguments, int timeoutMs = 3000);

    const QString& serverName() const { return serverName_; }
    bool isListening() const;

    // The largest hand-off accepted, in bytes.
    static constexpr qint64 kMaxMessage = 1024 * 1024;

signals:
    // Arguments of a later launch (without the program) and its working folder.
    void messageReceived(const QStringList& arguments, const QString& workingDirectory);

private:
    bool handOff(const QStringList& arguments, int timeoutMs);
    void listen();
    void onNewConnection();

    QString serverName_;
    QLocalServer* server_ = nullptr;
};

}  // namespace host
