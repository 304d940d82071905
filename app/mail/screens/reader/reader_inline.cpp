// Inline pictures of a mail ("cid:" sources): fetched once per mail by the mail core's client and
// handed to the body view, which answers the sources from memory through its own scheme (so the
// body view needs no network, and the HTML is not grown by data addresses).
#include "mail/core/app_state.h"
#include "mail/core/inline_pictures.h"
#include "mail/screens/reader/reader_state.h"

#include <QtCore/QPointer>

namespace lettra {

namespace {

QString riKey(const MailMessage& m) { return m.folder + QStringLiteral("::") + QString::number(m.uid); }

}  // namespace

QList<MailBodyPart> ReaderState::inlineParts(const MailMessage& m) {
    const QString k = riKey(m);
    const auto it = inlineParts_.constFind(k);
    if (it != inlineParts_.constEnd()) return *it;
    if (!inlinePending_.contains(k) && InlinePictures::named(m)) spawn(resolveInline(m));
    return {};
}

QCoro::Task<void> ReaderState::resolveInline(MailMessage m) {
    const QString k = riKey(m);
    if (inlinePending_.contains(k) || inlineParts_.contains(k)) co_return;
    inlinePending_.insert(k);
    QPointer<ReaderState> self(this);
    const QString folder = m.folder.isEmpty() ? folder_ : m.folder;
    const std::function<bool()> wanted = [self] { return !self.isNull(); };
    const InlineFetch found = co_await InlinePictures::fetch(session_, m, folder, wanted);
    if (!self || found.stopped) co_return;
    inlineFetches_ += found.requests;
    inlinePending_.remove(k);
    inlineParts_.insert(k, found.parts);
    emitChanged();
}

}  // namespace lettra
