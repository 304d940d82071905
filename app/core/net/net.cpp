/*
 * Turns reports of connection kinds into an online flag and two signals. init() stores the current
 * state without emitting onBack or onChange and then subscribes; later reports go through apply(),
 * which compares them with what was stored.
 */
#include "core/net/net.h"

#include <QtCore/QLoggingCategory>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcNet, "quilta-net")

std::unique_ptr<Net>& netInstance() {
    static std::unique_ptr<Net> net;
    return net;
}

std::unique_ptr<ConnectivitySource>& sourceForNextInstance() {
    static std::unique_ptr<ConnectivitySource> source;
    return source;
}

// One None entry means offline, whatever else is listed; an empty list counts as online.
bool connected(const ConnectionKinds& kinds) { return !kinds.contains(ConnectionKind::None); }

}  // namespace

Net& Net::I() {
    auto& net = netInstance();
    if (!net) {
        auto source = std::move(sourceForNextInstance());
        if (!source) source = makePlatformConnectivitySource();
        net = std::make_unique<Net>(std::move(source));
    }
    return *net;
}

void Net::resetForTest(std::unique_ptr<ConnectivitySource> source) {
    netInstance().reset();
    sourceForNextInstance() = std::move(source);
}

Net::Net(std::unique_ptr<ConnectivitySource> source, QObject* parent) : QObject(parent), source_(std::move(source)) {}

Net::~Net() = default;

void Net::init() {
    if (const auto kinds = source_->query()) {
        types_ = *kinds;
        online_.set(connected(*kinds));
    }
    if (subscribed_) return;
    subscribed_ = true;
    connect(source_.get(), &ConnectivitySource::kindsChanged, this, &Net::apply);
}

void Net::apply(const ConnectionKinds& kinds) {
    const bool now = connected(kinds);
    const bool before = online_.value();
    online_.set(now);
    const bool changed = kinds != types_;
    // Stored before the signals, so listeners read the new kinds. Coming back online removes None
    // from the list, so onBack is followed by onChange.
    types_ = kinds;
    if (now != before) qCInfo(lcNet) << (now ? "online" : "offline");
    if (now && !before) emit onBack();
    if (now && changed) emit onChange();
}

}  // namespace quilta
