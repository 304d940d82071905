// How a body gets into the page: cleaned on a worker, then either swapped into the live document
// or loaded as a new one; a long body goes in slice by slice, its first screen first (into an
// empty document of the same look when none is live).
#include "mail/widgets/mail_body_view.h"

#include "mail/widgets/mail_body_engine_p.h"
#include "mail/widgets/mail_body_page_p.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtWebEngineCore/QWebEngineScript>

#include <utility>

namespace lettra {

void MailBodyView::reload() { prepare(true); }

MailHtmlSanitizer::RemoteImages MailBodyView::wantedImages() const {
    return showRemote_ ? MailHtmlSanitizer::RemoteImages::shown : MailHtmlSanitizer::RemoteImages::held;
}

bool MailBodyView::masksStale() const { return clean_.remoteMasks > 0 && cleanImages_ != wantedImages(); }

// What the worker hands back for one body: the cleaned body (and the same before the inline
// pictures' addresses were put in), whether it holds remote references, the document made of it
// and either the document's bytes (to load it) or the call that puts the body into the live
// document (to swap it in).
struct MailBodyPrepared {
    SanitizedMail clean;
    QString bare;
    MailHtmlSanitizer::RemoteImages images = MailHtmlSanitizer::RemoteImages::held;
    int partsSerial = 0;
    bool remote = false;
    QString head;
    QString doc;
    QByteArray bytes;
    QStringList swap;
    // A long body for a new document: the empty document it goes into slice by slice.
    QByteArray shell;
};

void MailBodyView::prepare(bool sanitise) {
    ready_ = false;
    pending_ = true;
    dropSlices();
    const int gen = ++generation_;
    const QString html = html_;
    const QString head = wrapHead();
    // What present() will most likely need: the call that swaps the body in when a document of
    // these colours and this remote-images state is shown or loading, the bytes of a new
    // document unless one is surely live (present() decides again; both while a load runs).
    const bool sameKind = head == docHead_ && showRemote_ == docRemote_;
    const bool swap = sameKind && (docLive_ || loads_ > 0);
    const bool bytes = !(sameKind && docLive_);
    SanitizedMail clean;
    QString bare;
    if (sanitise) {
        ++cleans_;
    } else {
        clean = clean_;
        bare = bare_;
    }
    const MailHtmlSanitizer::RemoteImages images = sanitise ? wantedImages() : cleanImages_;
    const int partsSerial = partsSerial_;
    const bool remote = remote_;
    QStringList known;
    for (const MailBodyPart& p : std::as_const(parts_)) known.append(p.contentId.toLower());
    // The pictures this body may show, in the order of `known`, under addresses of this body
    // alone (an address the document already fetched would show the earlier picture).
    const QString partsId = id_ + QLatin1Char('/') + QString::number(++serial_);
    if (MbvSchemeHandler* h = mbvHandler()) {
        h->removeParts(id_);
        for (qsizetype i = 0; i < parts_.size(); ++i)
            h->entries.insert(QStringLiteral("/part/") + partsId + QLatin1Char('/') + QString::number(i),
                              {parts_.at(i).mimeType, parts_.at(i).bytes});
    }
    const QString srcPattern = remoteSrc().pattern();
    const QString cssPattern = remoteCss().pattern();
    auto* watcher = new QFutureWatcher<MailBodyPrepared>(this);
    connect(watcher, &QFutureWatcher<MailBodyPrepared>::finished, this, [this, watcher, gen] {
        watcher->deleteLater();
        if (gen != generation_) return;  // another body or a newer load took over
        present(watcher->result());
    });
    // Everything that grows with the body happens here, off the UI thread: cleaning, the
    // remote look-up, the pictures' addresses, the document and its bytes or the script literal.
    watcher->setFuture(QtConcurrent::run([html, partsId, known, sanitise, clean, bare, images, partsSerial, remote, head, swap, bytes,
                                          srcPattern, cssPattern, gen] {
        MailBodyPrepared out;
        if (sanitise) {
            out.clean = MailHtmlSanitizer::clean(html, images);
            out.bare = out.clean.html;
            const QRegularExpression::PatternOptions opts = QRegularExpression::CaseInsensitiveOption;
            out.remote = out.clean.remoteRefs > 0 || QRegularExpression(srcPattern, opts).match(html).hasMatch() ||
                         QRegularExpression(cssPattern, opts).match(html).hasMatch();
        } else {
            out.clean = clean;
            out.bare = bare;
            out.remote = remote;
        }
        out.clean.html = pointInlineParts(out.bare, partsId, known);
        out.images = images;
        out.partsSerial = partsSerial;
        out.head = head;
        out.doc.reserve(head.size() + out.clean.html.size() + 32);
        out.doc += head;
        out.doc += out.clean.html;
        out.doc += QLatin1String(MailBodyView::kDocTail);
        // A long body is cut into slices whether it goes into the live document or a new one.
        const bool longBody = out.clean.html.size() >= kFirstSlice + kFirstSlice / 2;
        if (swap || (bytes && longBody)) out.swap = sliceCalls(out.clean.html, gen);
        if (bytes && out.swap.size() > 1) out.shell = (head + QLatin1String(MailBodyView::kDocTail)).toUtf8();
        else if (bytes) out.bytes = out.doc.toUtf8();
        return out;
    }));
}

void MailBodyView::present(MailBodyPrepared&& p) {
    pending_ = false;
    if (!web_ || plainOnly() || crashed_) return;
    clean_ = std::move(p.clean);
    bare_ = std::move(p.bare);
    cleanImages_ = p.images;
    remote_ = p.remote;
    bar_->setVisible(!showRemote_ && remote_);
    // "Show images" was pressed while the body was being cleaned without its remote masks, or
    // the inline pictures came meanwhile: the body is made again for them.
    if (masksStale()) {
        prepare(true);
        return;
    }
    if (p.partsSerial != partsSerial_) {
        prepare(false);
        return;
    }
    const bool swap = docLive_ && p.head == docHead_ && showRemote_ == docRemote_;
    if (swap) {
        if (p.swap.isEmpty()) p.swap.append(swapCall(clean_.html));
        const QString first = p.swap.takeFirst();
        swapIn(p.doc, first, std::move(p.swap));
    } else if (p.swap.size() > 1 && !p.shell.isEmpty()) {
        // A long body and no live document: an empty document of the same look loads first (at
        // once), then the body goes in slice by slice as into a live one, so its first screen
        // shows long before the whole document would have loaded.
        navigate(p.head + QLatin1String(kDocTail), p.shell, p.head);
        afterLoadDoc_ = std::move(p.doc);
        afterLoadCalls_ = std::move(p.swap);
        afterLoadGen_ = generation_;
    } else {
        navigate(p.doc, p.bytes.isEmpty() ? p.doc.toUtf8() : p.bytes, p.head);
    }
}

void MailBodyView::swapIn(const QString& doc, const QString& call, QStringList more) {
    loadedDoc_ = doc;
    ready_ = false;
    ++swaps_;
    slices_ = std::move(more);
    sliceOut_ = false;
    const int gen = ++generation_;
    QPointer<MailBodyView> self(this);
    page_->runJavaScript(call, QWebEngineScript::ApplicationWorld, [self, gen](const QVariant& h) {
        if (self && gen == self->generation_) self->swapAnswered(h);
    });
}

void MailBodyView::dropSlices() {
    slices_.clear();
    sliceOut_ = false;
}

void MailBodyView::sendSlice(int gen) {
    // One slice per turn of the event loop, the next only once the page took the last: no
    // single hand-over holds the UI thread long, and the engine paints between slices.
    if (gen != generation_ || slices_.isEmpty() || !page_ || crashed_) return;
    const QString call = slices_.takeFirst();
    sliceOut_ = true;
    QPointer<MailBodyView> self(this);
    page_->runJavaScript(call, QWebEngineScript::ApplicationWorld, [self, gen](const QVariant& h) {
        if (self && gen == self->generation_) self->sliceAnswered(h);
    });
}

void MailBodyView::sliceAnswered(const QVariant& height) {
    sliceOut_ = false;
    bool ok = false;
    const double v = height.toDouble(&ok);
    if (!ok || !(v > 0)) {
        // The document lost the place the slices go: the body loads whole as a document.
        slices_.clear();
        docLive_ = false;
        navigate(loadedDoc_, loadedDoc_.toUtf8(), docHead_);
        return;
    }
    reportHeight(v);
    applyHeight();
    if (slices_.isEmpty()) return;
    const int gen = generation_;
    QTimer::singleShot(0, this, [this, gen] { sendSlice(gen); });
}

void MailBodyView::swapAnswered(const QVariant& height) {
    bool ok = false;
    const double v = height.toDouble(&ok);
    if (!ok || !(v > 0)) {
        // The live document could not take the body: it loads as a document of its own.
        dropSlices();
        docLive_ = false;
        navigate(loadedDoc_, loadedDoc_.toUtf8(), docHead_);
        return;
    }
    // The swap put the document back to not scrolling itself; a tall body is told again.
    tall_ = false;
    reportHeight(v);
    applyHeight();
    bodyIn();
    ready_ = true;
    emit ready();
    // The rest of a long body follows once the first screen of it could be painted.
    if (!slices_.isEmpty()) {
        const int gen = generation_;
        QTimer::singleShot(0, this, [this, gen] { sendSlice(gen); });
    }
}

void MailBodyView::allowRemote() {
    if (showRemote_) return;
    showRemote_ = true;
    if (filter_) filter_->allowImages = true;
    if (!web_ || plainOnly() || crashed_) return;
    bar_->hide();
    // A body still being cleaned loads with images when it is ready; the shown one loads again
    // as a new document, so every picture request passes the filter afresh. Its remote masks,
    // left out until now, come back with it (the body is cleaned again for them).
    if (pending_) return;
    if (masksStale()) prepare(true);
    else if (loadedDoc_.isEmpty()) prepare(false);
    else navigate(loadedDoc_, loadedDoc_.toUtf8(), docHead_);
}

void MailBodyView::navigate(const QString& doc, const QByteArray& bytes, const QString& head) {
    if (!web_ || plainOnly() || crashed_) return;
    ++generation_;  // an answer of an earlier swap no longer counts
    dropSlices();
    loadedDoc_ = doc;
    docHead_ = head;
    docRemote_ = showRemote_;
    docLive_ = false;
    ready_ = false;
    ++loads_;
    const QString path = QStringLiteral("/doc/") + id_ + QLatin1Char('/') + QString::number(loads_);
    docUrl_ = QUrl(QLatin1String(kScheme) + QLatin1Char(':') + path);  // path starts with "/"
    page_->expectLoad = true;
    page_->expectUrl = docUrl_;
    if (MbvSchemeHandler* h = mbvHandler()) {
        // Only the newest document of this view is kept.
        h->removeUnder(QStringLiteral("/doc/") + id_ + QLatin1Char('/'));
        h->entries.insert(path, {QByteArrayLiteral("text/html;charset=utf-8"), bytes});
        page_->load(docUrl_);
    } else {
        // Without the scheme (registered too late) the document goes in as a data address.
        docUrl_ = QUrl();
        page_->expectUrl = QUrl();
        page_->setHtml(doc);
    }
}

void MailBodyView::pageLoaded(bool ok) {
    if (!web_ || crashed_) return;
    page_->expectLoad = false;
    // The document may have finished before the engine ran the sizing script in it: the
    // measuring call runs it then, before any body is swapped into the document (the page runs
    // the calls of a script world in order).
    refit();
    // A newer body is being cleaned: it reports when it is shown.
    if (pending_) return;
    if (afterLoadGen_ >= 0) {
        const bool ours = std::exchange(afterLoadGen_, -1) == generation_;
        QString doc = std::exchange(afterLoadDoc_, {});
        QStringList calls = std::exchange(afterLoadCalls_, {});
        if (ours) {
            if (ok && !calls.isEmpty()) {
                // The empty document is in: the body follows, its first slice now (the engine
                // may tell of the finished load before it marks the document live).
                docLive_ = true;
                const QString first = calls.takeFirst();
                swapIn(doc, first, std::move(calls));
            } else {
                // It did not load: the body loads whole as a document of its own.
                navigate(doc, doc.toUtf8(), docHead_);
            }
            return;
        }
    }
    // A new document starts as not scrolling itself; a tall one is told again.
    tall_ = false;
    applyHeight();
    bodyIn();
    ready_ = true;
    emit ready();
}

void MailBodyView::bodyIn() {
    if (!std::exchange(awaitingBody_, false) || !web_ || crashed_ || plainOnly()) return;
    setWebShown(!covered_, true);
}

void MailBodyView::refit() {
    if (!page_ || crashed_) return;
    QPointer<MailBodyView> self(this);
    const int gen = generation_;
    page_->runJavaScript(refitCall(), QWebEngineScript::ApplicationWorld, [self, gen](const QVariant& h) {
        bool ok = false;
        const double v = h.toDouble(&ok);
        // A body put in or loaded since measured itself: this answer is of the one before.
        if (self && gen == self->generation_ && ok && v > 0) self->reportHeight(v);
    });
}

}  // namespace lettra
