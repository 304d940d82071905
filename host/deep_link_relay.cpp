/*
 * Queues incoming links until the app can take them, then passes them on by one of two routes.
 * add() appends and tries flush(), which sends one onLink call per link when the app's handler is
 * present; getInitialLinks empties the same queue in a single answer. Both routes take the links
 * out of pending_ as they hand them over, so the two do not deliver the same queued link twice.
 */
#include "deep_link_relay.h"

#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

namespace host {

using quilta::bridge::MethodCall;
using quilta::bridge::MethodResponse;
using quilta::bridge::MethodResult;

namespace {
// A command line is short; anything far beyond this is not a link someone clicked.
constexpr qsizetype kMaxLinkLength = 64 * 1024;
}

DeepLinkRelay::DeepLinkRelay(quilta::bridge::Messenger* messenger, QObject* parent)
    : QObject(parent), messenger_(messenger) {}

QStringList DeepLinkRelay::linksIn(const QStringList& arguments) {
    QStringList links;
    for (const QString& arg : arguments) {
        if (arg.size() > kMaxLinkLength) continue;
        if (!arg.startsWith(QLatin1String("quilta:"), Qt::CaseInsensitive)) continue;
        if (QUrl(arg).isValid()) links << arg;
    }
    return links;
}

void DeepLinkRelay::add(const QStringList& links) {
    if (links.isEmpty()) return;
    pending_ += links;
    flush();
}

void DeepLinkRelay::install() {
    if (!messenger_) return;
    QPointer<DeepLinkRelay> self(this);
    messenger_->setHandler(QString::fromLatin1(kDeepLinksChannel), [self](const MethodCall& call, const MethodResult& result) {
        // The messenger may hold this handler longer than the relay lives, so self is checked
        // before use.
        if (!self) return result.notImplemented();
        if (call.method != QLatin1String("getInitialLinks")) return result.notImplemented();
        result.success(std::exchange(self->pending_, {}));
    });
}

void DeepLinkRelay::flush() {
    if (!messenger_ || !messenger_->hasHandler(QString::fromLatin1(kDeepLinksAppChannel))) return;
    // The queue is emptied before the first send, so a reply that puts a link back, or an add()
    // made meanwhile, does not touch the list being walked.
    const QStringList links = std::exchange(pending_, {});
    QPointer<DeepLinkRelay> self(this);
    for (const QString& link : links) {
        messenger_->send(QString::fromLatin1(kDeepLinksAppChannel),
                         MethodCall{QStringLiteral("onLink"), QVariantMap{{QStringLiteral("text"), link}}},
                         [self, link](const MethodResponse& response) {
                             // The handler went away before the call reached it: keep the link.
                             if (!self || !response.isNotImplemented()) return;
                             // A link goes back into the queue when the handler is gone; if one is
                             // present and still answers not-implemented, the link is dropped.
                             if (self->messenger_ && !self->messenger_->hasHandler(QString::fromLatin1(kDeepLinksAppChannel)))
                                 self->pending_ << link;
                         });
    }
}

}  // namespace host
