#pragma once
// The web engine's side of the mail body views, shared by every body: the address scheme that
// answers documents and inline pictures from memory, and the one locked-down profile (its first
// request filter, its settings, refused downloads). Private to the mail widgets.
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtWebEngineCore/QWebEngineUrlSchemeHandler>

class QWebEngineProfile;
class QWebEngineUrlRequestInfo;

namespace lettra {

// A body's request for data:, cid: or the module's own addresses: what a body may always load.
bool mbvLocalRequest(const QWebEngineUrlRequestInfo& info);
// A body's request for a picture at an http(s) address (what the reader may allow).
bool mbvWebImage(const QWebEngineUrlRequestInfo& info);

// Whether the module's address scheme was registered before the application object existed.
bool& mbvRegistered();

// The documents and inline pictures of every body, answered from memory. Keyed by the path of
// their address ("/doc/<view>/<n>", "/part/<view>/<n>"; a path from the root, so a document
// resolves its pictures' addresses to themselves); a view removes its own when it goes.
class MbvSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    struct Entry {
        QByteArray mime;
        QByteArray bytes;
    };
    void requestStarted(QWebEngineUrlRequestJob* job) override;
    void removeView(const QString& id);
    // The view's inline pictures only (its documents stay).
    void removeParts(const QString& id);
    // Every entry whose path starts with `prefix`.
    void removeUnder(const QString& prefix);
    QHash<QString, Entry> entries;
};

// One off-the-record profile for every body, made on the first HTML body: no cache on disk, no
// cookies kept, no spell checking, no script, downloads refused.
QWebEngineProfile* mbvProfile();

// The profile's scheme handler (null when the scheme was not registered in time).
MbvSchemeHandler* mbvHandler();

}  // namespace lettra
