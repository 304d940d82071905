#include "deep_links.h"

#include "core/net/app_messenger.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>

#include <memory>

Q_LOGGING_CATEGORY(lcDeepLink, "quilta-deeplink")

namespace quilta {

namespace {

std::unique_ptr<DeepLinks>& deepLinksInstance() {
    static std::unique_ptr<DeepLinks> links;
    return links;
}

bool isBareCode(const QString& text) {
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9_-]{8,32}$"));
    return code.match(text).hasMatch();
}

}  // namespace

DeepLinks& DeepLinks::I() {
    auto& links = deepLinksInstance();
    if (!links) links.reset(new DeepLinks());
    return *links;
}

void DeepLinks::resetForTest() {
    if (bridge::Messenger* m = appMessenger(); m && deepLinksInstance() && deepLinksInstance()->started_)
        m->setHandler(QString::fromLatin1(kAppChannel), {});
    deepLinksInstance().reset(new DeepLinks());
}

void DeepLinks::accept(const QUrl& link) {
    if (link.scheme().compare(QLatin1String("quilta"), Qt::CaseInsensitive) != 0) return;
    if (link.host() == QLatin1String("add")) {
        const QString code = QUrlQuery(link).queryItemValue(QStringLiteral("c"), QUrl::FullyDecoded);
        if (!code.isEmpty()) pendingCode_ = code;
    }
    // Host and path only: the query of an "auth" link carries a one-time sign-in code.
    qCInfo(lcDeepLink) << "link" << link.host();
    link_.set(link);
}

QCoro::Task<void> DeepLinks::init() {
    if (started_) co_return;
    started_ = true;
    bridge::Messenger* messenger = appMessenger();
    if (!messenger) {
        qCInfo(lcDeepLink) << "init: no host messenger";
        co_return;
    }
    QPointer<DeepLinks> self(this);
    messenger->setHandler(QString::fromLatin1(kAppChannel), [self](const bridge::MethodCall& call, const bridge::MethodResult& result) {
        if (call.method != QLatin1String("onLink")) return result.notImplemented();
        if (self) self->acceptText(call.arguments.toMap().value(QStringLiteral("text")).toString());
        result.success();
    });
    const bridge::MethodResponse initial =
        co_await invokeChannel(QString::fromLatin1(kHostChannel), QStringLiteral("getInitialLinks"));
    if (!self) co_return;
    if (initial.isError()) {
        qCWarning(lcDeepLink).noquote() << "quilta-deeplink init: " + initial.code;
        co_return;
    }
    for (const QVariant& v : initial.value.toList()) self->acceptText(v.toString());
}

QString DeepLinks::codeFromText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    const QUrl url(trimmed, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) {
        const QString scheme = url.scheme().toLower();
        if (scheme != QLatin1String("https") && scheme != QLatin1String("http") && scheme != QLatin1String("quilta"))
            return isBareCode(trimmed) ? trimmed : QString();
        const QString c = QUrlQuery(url).queryItemValue(QStringLiteral("c"), QUrl::FullyDecoded);
        if (!c.isEmpty()) return c;
    }
    return isBareCode(trimmed) ? trimmed : QString();
}

}  // namespace quilta
