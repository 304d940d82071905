#pragma once
// Hands links of the application's scheme ("quilta://…") to the app library.
//
// Links come from the command line of the first launch and from every later launch, which
// passes its arguments to the running program. The host keeps them in arrival order until the
// app has taken them, over two channels on the messenger:
//
// "quilta/deep_links" (served by the host)
//   "getInitialLinks"  no argument → list of texts: every link not delivered yet, oldest first;
//                                    the host forgets them once answered
// "quilta/deep_links/app" (served by the app)
//   "onLink"           {"text": link} → the answer is not used
//
// The app installs its "quilta/deep_links/app" handler and then calls "getInitialLinks". From
// then on each new link is sent to "onLink" as it arrives. While the app has no handler, links
// wait in the queue; a later link or a call of "getInitialLinks" delivers them. (The two
// directions need two names because one messenger holds one handler per channel name.)
#include <quilta/method_channel.h>

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

namespace host {

inline constexpr const char* kDeepLinksChannel = "quilta/deep_links";
inline constexpr const char* kDeepLinksAppChannel = "quilta/deep_links/app";

class DeepLinkRelay : public QObject {
    Q_OBJECT
public:
    explicit DeepLinkRelay(quilta::bridge::Messenger* messenger, QObject* parent = nullptr);

    // The arguments that are links of the application's scheme, in order.
    static QStringList linksIn(const QStringList& arguments);

    // Queues the links and delivers what the app can take now.
    void add(const QStringList& links);
    // Serves "quilta/deep_links" on the messenger.
    void install();

    const QStringList& pending() const { return pending_; }

private:
    void flush();

    QPointer<quilta::bridge::Messenger> messenger_;
    QStringList pending_;
};

}  // namespace host
