#pragma once
// The profile kit's transport for tests: real HTTP over loopback with its own network access
// manager against a base address (a fake server's). An error reply ({"error", "message"} with a
// status of 400 or more) becomes VarenoProfileException with that code and message; a failure
// without an answer becomes VarenoProfileException("network") without a message. Addresses on
// the base's origin count as its own.
#include "kits/profile/vareno_profile_client.h"

#include <QtCore/QUrl>

#include <memory>

class QNetworkAccessManager;

namespace quilta::test {

class FakeProfileTransport : public VarenoProfileTransport {
public:
    explicit FakeProfileTransport(QUrl base);
    ~FakeProfileTransport() override;

    QCoro::Task<QJsonObject> getJson(QString path, ProfileTextMap query) override;
    QCoro::Task<QJsonObject> postJson(QString path, QJsonObject body) override;
    QCoro::Task<QJsonObject> postFile(QString path, ProfileTextMap fields, QString filePath) override;
    QCoro::Task<QByteArray> getBytes(QString path) override;
    bool isOwnAddress(const QString& address) const override;

    QUrl resolve(const QString& path) const;
    // The number of getBytes calls that reached the network.
    int byteFetches() const { return byteFetches_; }

private:
    QUrl base_;
    std::unique_ptr<QNetworkAccessManager> nam_;
    int byteFetches_ = 0;
};

}  // namespace quilta::test
