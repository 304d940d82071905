/*
 * Turns the mail shown in the reader into something that can leave the app: a share link, a
 * self-contained HTML copy to save or print, or its address in the web client. ReaderShare holds
 * the pure conversions, which need no widget. ShareLinkDialog requests links and redraws itself
 * from its fields through follow(). The ReaderScreen methods at the end run the "more" menu and
 * tie both to the current message, each returning early when none is loaded. The copy is written
 * to a file first, and both saving and printing start from that file.
 */
#include "mail/screens/reader/reader_share.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/config.h"
#include "mail/core/icons.h"
#include "mail/core/mail_api.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/reader/reader_screen.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_body_view.h"
#include "mail/widgets/mail_files.h"
#include "mail/core/mail_html_sanitizer.h"

#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QCursor>
#include <QtGui/QTextDocument>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

// The extra declarations come last in the rule, so they win over the size and colour if they name
// the same property.
QString rsCss(double px, quint32 colour, const QString& extra = {}) {
    return QStringLiteral("font-size: %1px; color: %2; %3").arg(px).arg(mailColor(colour).name(), extra);
}

// Remote pictures of a cleaned body kept out: sources renamed, CSS url()s gone, the kept
// addresses removed wherever else they stand.
QString rsBlockRemote(QString html, const QStringList& remote) {
    // The source stays in the markup under an attribute that loads nothing. The style addresses go
    // next, and the loop then removes what is left of the known addresses, for example in other
    // attributes or in text.
    html.replace(MailBodyView::remoteSrc(), QStringLiteral("\\1 data-ksrc=\\2\\3"));
    html.replace(MailBodyView::remoteCss(), QStringLiteral("none"));
    for (const QString& address : remote) {
        if (address.isEmpty()) continue;
        QString escaped = address;
        // In HTML an address normally stands with its ampersands escaped: p?a=1&b=2 is written
        // p?a=1&amp;b=2. The plain form would not match that, so both spellings are removed.
        escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
        html.replace(escaped, QString());
        html.replace(address, QString());
    }
    return html;
}

}  // namespace

// The comparisons are exact and case-sensitive. Folders under "INBOX." that are not special become
// tags: "INBOX.Work/2024" gives "tag/Work%2F2024". The slash has to be encoded because
// webmailAddress() appends another one before the uid. A bare "INBOX." has no name after its 6
// characters and falls through to the inbox, as does a folder outside that tree.
QString ReaderShare::webmailRoute(const QString& folder) {
    if (folder == QLatin1String("INBOX")) return QStringLiteral("inbox");
    if (folder == QLatin1String("INBOX.Sent")) return QStringLiteral("enviados");
    if (folder == QLatin1String("INBOX.Drafts")) return QStringLiteral("rascunhos");
    if (folder == QLatin1String("INBOX.spam")) return QStringLiteral("spam");
    if (folder == QLatin1String("INBOX.Trash")) return QStringLiteral("lixeira");
    if (folder.startsWith(QLatin1String("INBOX.")) && folder.size() > 6)
        return QStringLiteral("tag/") + QString::fromLatin1(QUrl::toPercentEncoding(folder.mid(6), "!~*'()"));
    return QStringLiteral("inbox");
}

// The route stands after the "#", so it stays in the browser and is not sent with the page
// request. Uid 42 in the inbox gives a fragment of "inbox/42".
QString ReaderShare::webmailAddress(const QString& folder, qint64 uid) {
    return AppConfig::baseUrl() + QStringLiteral("/#") + webmailRoute(folder) + QLatin1Char('/') + QString::number(uid);
}

// Gives a file name made only of ASCII letters, digits, space, dot, hyphen and underscore, so a
// subject cannot bring in a path separator. "Re: Olá/2" becomes "Re_ Ol__2.html". The loop goes by
// UTF-16 units, so an emoji outside the basic plane gives two underscores.
QString ReaderShare::htmlCopyName(const QString& subject) {
    const QString base = subject.isEmpty() ? QStringLiteral("email") : subject;
    QString out;
    for (const QChar c : base) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == ' ' || u == '.' ||
                        u == '-';
        out += ok ? c : QLatin1Char('_');
    }
    // The cut comes before the check below, since cutting can leave only spaces or dots. The
    // extension is added afterwards, so the longest name has 45 characters.
    if (out.size() > 40) out = out.left(40);
    // A name of only dots would name the directory itself.
    if (out.trimmed().isEmpty() || out.count(QLatin1Char('.')) == out.size()) out = QStringLiteral("email");
    return out + QStringLiteral(".html");
}

// Builds a complete page from the message. The HTML body goes through the sanitizer in either
// mode; the flag decides only about remote pictures. Everything else taken from the message is
// escaped before it is joined in, and new fields must be too.
QString ReaderShare::htmlCopy(const MailMessage& m, bool remoteAllowed) {
    QString body;
    if (!m.html.isEmpty()) {
        const SanitizedMail clean =
            MailHtmlSanitizer::clean(m.html, remoteAllowed ? MailHtmlSanitizer::RemoteImages::shown : MailHtmlSanitizer::RemoteImages::held);
        body = remoteAllowed ? clean.html : rsBlockRemote(clean.html, clean.remoteImages);
    } else {
        // Escaping has to come before the line breaks are turned into tags; the other way round
        // the <br> tags would be escaped and show as text.
        body = escapeHtml(m.text).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    }
    // The copy loads nothing by itself: no script, no frames, pictures only when allowed.
    const QString policy = remoteAllowed ? QStringLiteral("default-src 'none'; img-src data: cid: http: https:; style-src 'unsafe-inline'")
                                         : QStringLiteral("default-src 'none'; img-src data: cid:; style-src 'unsafe-inline'");
    QString doc;
    doc += QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\">");
    doc += QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"") + policy + QStringLiteral("\">");
    doc += QStringLiteral("<title>") + escapeHtml(m.subject);
    doc += QStringLiteral(
        "</title><style>body{font-family:-apple-system,Roboto,Arial,sans-serif;color:#202124;margin:28px;max-width:820px}"
        "h1{font-size:20px;margin:0 0 12px}.meta{color:#5f6368;font-size:13px;line-height:1.6;margin-bottom:16px;"
        "border-bottom:1px solid #eee;padding-bottom:12px}img{max-width:100%;height:auto}table{max-width:100%}a{color:#1a73e8}"
        "</style></head><body><h1>");
    // An empty subject gets a placeholder in the heading, while the title element above stays
    // empty.
    doc += escapeHtml(m.subject.isEmpty() ? L::t(QStringLiteral("rd_no_subject")) : m.subject);
    doc += QStringLiteral("</h1><div class=\"meta\"><b>");
    // A sender without a name is shown by address, which then appears twice: in bold and again
    // between the angle brackets.
    doc += escapeHtml(m.fromName.isEmpty() ? m.fromAddr : m.fromName);
    doc += QStringLiteral("</b> &lt;") + escapeHtml(m.fromAddr) + QStringLiteral("&gt;<br>");
    doc += escapeHtml(longDate(m.date));
    if (!m.to.isEmpty()) doc += QStringLiteral("<br>") + L::t(QStringLiteral("rd_to")) + QStringLiteral(": ") + escapeHtml(m.to);
    doc += QStringLiteral("</div>");
    doc += body;
    doc += QStringLiteral("</body></html>");
    return doc;
}

// The page is laid out by QTextDocument, which knows only a subset of HTML and CSS, so paper can
// look simpler than the same file in a browser. The printer must be set up by the caller.
void ReaderShare::print(QPrinter& printer, const QString& html) {
    QTextDocument doc;
    doc.setHtml(html);
    doc.print(&printer);
}

// Builds all controls at once, including those for a link that does not exist yet; the follow() at
// the end hides these and sets the text of the generate button.
ShareLinkDialog::ShareLinkDialog(qint64 uid, QString folder, QString subject, QWidget* parent)
    : QDialog(parent), uid_(uid), folder_(std::move(folder)), subject_(std::move(subject)) {
    setObjectName(QStringLiteral("lettra-share-dialog"));
    setWindowTitle(L::t(QStringLiteral("sh_title")));
    setMinimumWidth(420);
    const KTokens& t = lettraTheme().tokens;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 16);
    col->setSpacing(0);
    auto* title = new QLabel(L::t(QStringLiteral("sh_title")), this);
    title->setStyleSheet(rsCss(17, t.text, QStringLiteral("font-weight: 600;")));
    col->addWidget(title);
    col->addSpacing(12);
    auto* hint = new QLabel(L::t(QStringLiteral("sh_hint")), this);
    hint->setWordWrap(true);
    hint->setStyleSheet(rsCss(12.5, t.muted));
    col->addWidget(hint);
    col->addSpacing(14);
    auto* expiresLabel = new QLabel(L::t(QStringLiteral("sh_expires")), this);
    expiresLabel->setStyleSheet(rsCss(12, t.muted));
    col->addWidget(expiresLabel);
    lifetime_ = new QComboBox(this);
    lifetime_->setObjectName(QStringLiteral("lettra-share-lifetime"));
    // Each entry carries its lifetime in hours as item data: 7 days are 168 and 365 days are 8760.
    // The handler below reads this number, not the label, so the translation can change freely.
    for (const auto& [key, h] : {std::pair{QStringLiteral("sh_ttl24"), 24}, std::pair{QStringLiteral("sh_ttl7"), 168},
                                 std::pair{QStringLiteral("sh_ttl30"), 720}, std::pair{QStringLiteral("sh_ttl365"), 8760}})
        lifetime_->addItem(L::t(key), h);
    // Selected before the signal is connected, so this first choice does not run the handler.
    lifetime_->setCurrentIndex(lifetime_->findData(kStartHours));
    connect(lifetime_, &QComboBox::currentIndexChanged, this, [this](int i) {
        const QVariant v = lifetime_->itemData(i);
        // With no entry selected the index is -1 and the data is invalid; the start value is used
        // then, not the 0 that toInt() would give.
        hours_ = v.isValid() ? v.toInt() : kStartHours;
    });
    col->addWidget(lifetime_);
    col->addSpacing(12);
    auto* pwLabel = new QLabel(L::t(QStringLiteral("sh_pw")), this);
    pwLabel->setStyleSheet(rsCss(12, t.muted));
    col->addWidget(pwLabel);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("lettra-share-password"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setPlaceholderText(L::t(QStringLiteral("sh_pw_ph")));
    col->addWidget(password_);
    col->addSpacing(12);
    link_ = new QLabel(this);
    link_->setObjectName(QStringLiteral("lettra-share-link"));
    // Plain text keeps the server's answer from being read as markup; the label could otherwise
    // detect it as rich text.
    link_->setTextFormat(Qt::PlainText);
    link_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    link_->setWordWrap(true);
    link_->setStyleSheet(rsCss(12.5, t.accent));
    col->addWidget(link_);
    infoLabel_ = new QLabel(this);
    infoLabel_->setObjectName(QStringLiteral("lettra-share-info"));
    infoLabel_->setTextFormat(Qt::PlainText);
    infoLabel_->setStyleSheet(rsCss(11.5, t.muted));
    col->addWidget(infoLabel_);
    col->addSpacing(16);
    col->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* closeButton = new QPushButton(L::t(QStringLiteral("close")), this);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(closeButton);
    copy_ = new QPushButton(L::t(QStringLiteral("ai_copy")), this);
    copy_->setObjectName(QStringLiteral("lettra-share-copy"));
    connect(copy_, &QPushButton::clicked, this, &ShareLinkDialog::copyLink);
    buttons->addWidget(copy_);
    share_ = new QPushButton(L::t(QStringLiteral("act_share")), this);
    share_->setObjectName(QStringLiteral("lettra-share-share"));
    connect(share_, &QPushButton::clicked, this, &ShareLinkDialog::shareLink);
    buttons->addWidget(share_);
    generate_ = new QPushButton(this);
    generate_->setObjectName(QStringLiteral("lettra-share-generate"));
    // Return in the dialog, for instance after typing the password, presses this button.
    generate_->setDefault(true);
    generate_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px; padding: 7px 16px; }"
                                            "QPushButton:disabled { background: %2; }")
                                 .arg(mailColor(t.accent).name(), mailColor(t.muted).name()));
    connect(generate_, &QPushButton::clicked, this, [this] { quilta::fireAndForget(generate()); });
    buttons->addWidget(generate_);
    col->addLayout(buttons);
    follow();
}

// Sets every control that depends on url_, info_ and busy_, so it must be called after any of them
// changes. During a request the generate button is disabled, but an earlier link stays visible and
// can still be copied.
void ShareLinkDialog::follow() {
    const bool has = !url_.isEmpty();
    link_->setVisible(has);
    infoLabel_->setVisible(has);
    link_->setText(url_);
    infoLabel_->setText(info_);
    copy_->setVisible(has);
    share_->setVisible(has);
    generate_->setEnabled(!busy_);
    generate_->setText(L::t(busy_ ? QStringLiteral("sh_generating") : has ? QStringLiteral("sh_regen") : QStringLiteral("sh_gen")));
}

// Requests one link and shows it. busy_ is set before the first suspension, so a second press
// during the request returns at once. Each way out of a request that finishes with the dialog
// still open clears busy_ and emits generated(), on success and on failure alike.
QCoro::Task<void> ShareLinkDialog::generate() {
    if (busy_) co_return;
    busy_ = true;
    follow();
    QPointer<ShareLinkDialog> self(this);
    const int gen = ++gen_;
    // The values are copied before the wait, so the request is made with what was chosen at the
    // press even if the controls change meanwhile.
    const qint64 uid = uid_;
    const QString folder = folder_;
    const int ttl = hours_;
    const QString pw = password_->text().trimmed();  // blank: no password is sent
    try {
        // A local of the coroutine lives in its frame and therefore lasts across the wait.
        MailApi api(AppState::instance());
        const QJsonObject r = co_await api.share(uid, folder, ttl, pw);
        // The dialog deletes itself on close when opened by the reader, so no member may be
        // touched before this check. An answer that does not belong to the latest request is
        // dropped as well.
        if (!self || gen != gen_) co_return;
        busy_ = false;
        // An answer without a text "url" gives an empty string, and follow() then shows no link.
        url_ = r.value(QStringLiteral("url")).toString();
        QString info;
        const QJsonValue hasPw = r.value(QStringLiteral("hasPassword"));
        // Only a real JSON true counts; a missing field or the text "true" adds no password note.
        if (hasPw.isBool() && hasPw.toBool()) info += L::t(QStringLiteral("sh_with_pw"));
        info += L::t(QStringLiteral("sh_expires_at"));
        const QDateTime at = QDateTime::fromString(r.value(QStringLiteral("expiresAt")).toString(), Qt::ISODateWithMs);
        // The time is converted to the local zone before it is formatted. If it cannot be parsed,
        // the line ends without a date.
        if (at.isValid()) info += longDate(at.toLocalTime());
        info_ = info;
        follow();
        emit generated();
    } catch (...) {
        // The exception may arrive after the dialog is gone. When the request itself fails, url_
        // and info_ are untouched, so the previous link comes back with the follow() below.
        if (!self) co_return;
        busy_ = false;
        follow();
        // A dialog that has a parent but is hidden stays silent about the failure; one without a
        // parent reports it even when not visible.
        if (isVisible() || !parentWidget())
            MailMessageBar::I().toast(L::t(QStringLiteral("fail_prefix")) + errText(std::current_exception()), true);
        emit generated();
    }
}

void ShareLinkDialog::copyLink() {
    // The button is hidden without a link, but the method can also be called directly, and this
    // keeps it from overwriting the clipboard with nothing.
    if (url_.isEmpty()) return;
    MailDesktop::copyText()(url_);
    MailMessageBar::I().toast(L::t(QStringLiteral("sh_copied")));
}

void ShareLinkDialog::shareLink() {
    if (url_.isEmpty()) return;
    MailShare::shareText(url_, QStringLiteral("sh_copied"));
}

// The reader's "more" menu and what it runs.

QMenu* ReaderScreen::buildMoreMenu() {
    // The menu belongs to the reader and also deletes itself on close, so callers should keep it
    // only in a QPointer, as onMoreMenu() does.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("lettra-reader-more-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor muted = mailColor(lettraTheme().tokens.muted);
    for (const auto& [value, icon, key] : {std::tuple{QStringLiteral("share"), QStringLiteral("external"), QStringLiteral("act_share")},
                                           std::tuple{QStringLiteral("print"), QStringLiteral("printer"), QStringLiteral("act_print")},
                                           std::tuple{QStringLiteral("browser"), QStringLiteral("external"), QStringLiteral("app_open_in_browser")}}) {
        QAction* a = menu->addAction(KIcon::icon(icon, 18, muted), L::t(key));
        // onMorePick() compares this value, not the translated label; a new entry needs a branch
        // there too.
        a->setData(value);
    }
    QPointer<ReaderScreen> self(this);
    connect(menu, &QMenu::triggered, this, [self](QAction* a) {
        if (self) self->onMorePick(a->data().toString());
    });
    return menu;
}

void ReaderScreen::onMoreMenu() {
    if (!state_->msg()) return;
    QMenu* menu = buildMoreMenu();
    moreMenu2_ = menu;
    KIconButton* anchor = buttons_.value(QStringLiteral("more"));
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void ReaderScreen::onMorePick(const QString& value) {
    // An unknown value does nothing.
    if (value == QLatin1String("share")) shareLink();
    else if (value == QLatin1String("print")) printShare();
    else if (value == QLatin1String("browser")) openInBrowser();
}

ShareLinkDialog* ReaderScreen::shareLink() {
    if (!state_->msg()) return nullptr;
    const MailMessage m = *state_->msg();
    // A message without a folder of its own is taken to be in the folder the reader was opened
    // with; the link request needs both folder and uid.
    auto* dialog = new ShareLinkDialog(m.uid, m.folder.isEmpty() ? state_->folder() : m.folder, m.subject, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // show() returns at once, so the caller gets the dialog while it is open. The pointer is valid
    // only until the dialog closes, because closing deletes it.
    dialog->show();
    return dialog;
}

QString ReaderScreen::writeHtmlCopy() {
    if (!state_->msg()) return {};
    const MailMessage m = *state_->msg();
    // Remote pictures go into the copy only if the user allowed them for this very mail. The body
    // view is reused for other mails, so its permission counts only when bodyKey_ names the
    // message being copied; in any other case they are held back.
    const bool remote = body_ && body_->remoteAllowed() && bodyKey_ == QStringLiteral("body:") + state_->messageKey(m);
    return MailFiles::writePrivate(ReaderShare::htmlCopyName(m.subject), ReaderShare::htmlCopy(m, remote).toUtf8());
}

void ReaderScreen::printShare() {
    if (!state_->msg()) return;
    try {
        const QString path = writeHtmlCopy();
        // Reads the written file back, so that the printed page and the saved one have the same
        // content. A file that cannot be opened gives an empty page, not an error.
        const QString html = QString::fromUtf8([&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }());
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("lettra-reader-print-menu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QColor muted = mailColor(lettraTheme().tokens.muted);
        QPointer<ReaderScreen> self(this);
        // The path is captured by value because the entry is picked after this method has
        // returned. For the same reason it needs its own try block: the outer one no longer covers
        // it.
        menu->addAction(KIcon::icon(QStringLiteral("download"), 18, muted), L::t(QStringLiteral("save")), this, [self, path] {
            if (!self) return;
            try {
                // The "saved" message appears only when shareFile() reports success; a false
                // result shows nothing.
                if (MailShare::shareFile(self, path)) MailMessageBar::I().toast(L::t(QStringLiteral("set_saved")));
            } catch (...) {
                MailMessageBar::I().toast(L::t(QStringLiteral("fail_prefix")) + errText(std::current_exception()), true);
            }
        });
        menu->addAction(KIcon::icon(QStringLiteral("printer"), 18, muted), L::t(QStringLiteral("act_print")), this, [self, html] {
            if (!self) return;
            // The printer is created per use and must exist before the dialog, which writes the
            // chosen settings into it. exec() waits for the user, and after it only the local
            // printer and the captured text are used, not the reader.
            QPrinter printer(QPrinter::HighResolution);
            QPrintDialog dialog(&printer, self);
            if (dialog.exec() == QDialog::Accepted) ReaderShare::print(printer, html);
        });
        printMenu_ = menu;
        KIconButton* anchor = buttons_.value(QStringLiteral("more"));
        // Opens under the "more" button, since the menu that led here hung there; the cursor
        // position stands in if that button is not registered.
        menu->popup(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
    } catch (...) {
        MailMessageBar::I().toast(L::t(QStringLiteral("fail_prefix")) + errText(std::current_exception()), true);
    }
}

void ReaderScreen::openInBrowser() {
    if (!state_->msg()) return;
    const MailMessage m = *state_->msg();
    // The same fallback as for the share link: the web address needs a folder, and an empty one
    // would lead to the inbox.
    const QString folder = m.folder.isEmpty() ? state_->folder() : m.folder;
    // The system cannot tell whether a browser really opened: only an error would be shown.
    MailDesktop::openUrl()(QUrl(ReaderShare::webmailAddress(folder, m.uid)));
}

}  // namespace lettra
