#include "support/fake_servers.h"

#include <QtNetwork/QTcpServer>

namespace quilta::test {

FakeServers::FakeServers(quint16 portBase, QObject* parent) : QObject(parent) {
    auto at = [portBase](int offset) { return portBase == 0 ? quint16(0) : quint16(portBase + offset); };
    const auto failed = [this, &at](int offset, const char* name) {
        // The reason, from a listener of our own on the same port (the servers keep theirs).
        QTcpServer probe;
        const QString why = probe.listen(QHostAddress::LocalHost, at(offset)) ? QStringLiteral("it could not be opened") : probe.errorString();
        listenFailure_ = QStringLiteral("port %1 (%2): %3").arg(at(offset)).arg(QLatin1String(name), why);
        return false;
    };
    ok_ = (chat_.listen(at(0)) || failed(0, "chat")) && (realtime_.listen(at(1)) || failed(1, "realtime")) &&
          (dorvex_.listen(at(2)) || failed(2, "business")) && (vesto_.listen(at(3)) || failed(3, "card")) &&
          (mail_.listen(at(4)) || failed(4, "mail")) && (updates_.listen(at(5)) || failed(5, "update feed")) &&
          (tiles_.listen(at(6)) || failed(6, "map tiles"));
    tileServer_.install(tiles_, dorvex_);
}

FakeServers::~FakeServers() { restoreEnvironment(); }

QJsonObject FakeServers::realtimeBlock(const QString& token, int ttlSeconds) const {
    return QJsonObject{{QStringLiteral("url"), realtimeUrl().toString()},
                       {QStringLiteral("token"), token},
                       {QStringLiteral("token_ttl_seconds"), ttlSeconds}};
}

QList<QPair<QByteArray, QByteArray>> FakeServers::environment() const {
    return {
        {"QUILTA_CHAT_URL", chatUrl().toString().toUtf8()},
        {"QUILTA_DORVEX_URL", dorvexUrl().toString().toUtf8()},
        {"QUILTA_VESTO_URL", vestoUrl().toString().toUtf8()},
        {"QUILTA_MAIL_URL", mailUrl().toString().toUtf8()},
        {"QUILTA_UPDATE_FEED_URL", updateFeedUrl().toString().toUtf8()},
        {"QUILTA_TILES_PALE_URL", FakeTileServer::paleBase(tiles_).toString().toUtf8()},
        {"QUILTA_TILES_OSM_URL", FakeTileServer::osmBase(tiles_).toString().toUtf8()},
    };
}

void FakeServers::applyEnvironment() {
    for (const auto& [name, value] : environment()) {
        bool known = false;
        for (const auto& saved : std::as_const(savedEnv_))
            if (saved.first == name) known = true;
        if (!known) {
            savedEnv_.append({name, qEnvironmentVariableIsSet(name.constData())
                                        ? std::optional<QByteArray>(qgetenv(name.constData()))
                                        : std::nullopt});
        }
        qputenv(name.constData(), value);
    }
}

void FakeServers::restoreEnvironment() {
    for (const auto& [name, value] : std::as_const(savedEnv_)) {
        if (value) qputenv(name.constData(), *value);
        else qunsetenv(name.constData());
    }
    savedEnv_.clear();
}

int FakeServers::pushRealtimeEvent(const QJsonObject& event) {
    return realtime_.broadcastJson(event) + chat_.pushEvent(Route::get(QStringLiteral("modules/chat/stream")), event);
}

void FakeServers::setLogging(bool on) {
    chat_.setLogName(on ? QStringLiteral("chat") : QString());
    realtime_.setLogName(on ? QStringLiteral("realtime") : QString());
    dorvex_.setLogName(on ? QStringLiteral("dorvex") : QString());
    vesto_.setLogName(on ? QStringLiteral("vesto") : QString());
    mail_.setLogName(on ? QStringLiteral("mail") : QString());
    updates_.setLogName(on ? QStringLiteral("updates") : QString());
    tiles_.setLogName(on ? QStringLiteral("tiles") : QString());
}

void FakeServers::setRecordLimit(int count) {
    for (FakeHttpServer* s : {&chat_, &dorvex_, &vesto_, &mail_, &updates_, &tiles_}) s->setRecordLimit(count);
    realtime_.setRecordLimit(count);
}

}  // namespace quilta::test
