// Inline pictures of a mail ("cid:" sources): fetched once per mail by the mail core's client and
// handed to the body view, which answers the sources from memory through its own scheme (so the
// body view needs no network, and the HTML is not grown by data addresses).
#include "mail/core/app_state.h"
#include "mail/core/inline_pictures.h"
#include "mail/screens/reader/reader_state.h"

#include <QtCore/QPointer>

namespace lettra {

QList<MailBodyPart> ReaderState::inlineParts(const MailMessage& m) const { return inlineParts_.value(messageKey(m)); }

void ReaderState::bodyArrived(const MailMessage& m) {
    if (InlinePictures::named(m)) spawn(resolveInline(m));
}

QCoro::Task<void> ReaderState::resolveInline(MailMessage m) {
    const QString k = messageKey(m);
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
    emit inlinePartsArrived(k, found.parts);
}

}  // namespace lettra
