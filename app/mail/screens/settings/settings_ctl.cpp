/*
 * Keeps the mailbox settings document in memory and moves settings pages on and off a stack. A
 * save replaces the document with the server's answer, bumps AppState and then emits changed.
 * Requests are awaited, so a Ctl or page can be deleted before its coroutine resumes; the
 * coroutines hold QPointers and test them after the wait. A closed page also lives on until its
 * deferred deletion, so closing marks it and isShown looks for that mark before a message is
 * shown.
 */
#include "mail/screens/settings/settings_ctl.h"

#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/mail_api.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/app_bar.h"

#include <QtGui/QDesktopServices>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {
// Returned by reference so that setWebOpener can assign to the one static instance. An empty
// function means openWeb uses the desktop's own handler.
std::function<bool(const QUrl&)>& settingsWebOpener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}
// Set on a page at the moment it closes. A QPointer alone would still be non-null until
// deleteLater takes effect, so isShown needs this mark as well.
const char* const kClosedProperty = "lettraPageClosed";
}  // namespace

Ctl::Ctl(QObject* parent) : QObject(parent) {}

// Both outcomes are collected first and applied after a single check of self. A failed load sets
// error_ but leaves an earlier document in settings_, so error() and settings() can both hold
// something.
QCoro::Task<void> Ctl::load() {
    QPointer<Ctl> self(this);
    loading_ = true;
    error_ = nullptr;
    emit changed();
    MailApi api(AppState::instance());
    std::optional<Settings> doc;
    std::exception_ptr failure;
    try {
        doc = co_await api.settings();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (doc) settings_ = *doc;
    else error_ = failure;
    loading_ = false;
    emit changed();
}

// One try block covers the request and the user's re-read. When refreshMe throws, the new document
// is already in settings_, but bump and changed have not run and the caller gets the error.
QCoro::Task<SaveResult> Ctl::save(quilta::OrderedJsonObject changes, bool reloadMe) {
    if (changes.isEmpty()) co_return SaveResult{};
    QPointer<Ctl> self(this);
    MailApi api(AppState::instance());
    try {
        const Settings doc = co_await api.saveSettings(changes);
        // The server has accepted the change by now, so the steps on the AppState singleton go on
        // even if this Ctl is gone. Whatever touches members needs self.
        if (self) settings_ = doc;
        if (reloadMe) co_await AppState::instance().refreshMe();
        AppState::instance().bump();
        if (self) emit self->changed();
    } catch (...) {
        co_return SaveResult{std::current_exception()};
    }
    co_return SaveResult{};
}

// Leaves loading_ and error_ alone, so pages do not fall back to their loading state; changed is
// emitted after a successful read and not after a failure.
QCoro::Task<void> Ctl::refresh() {
    QPointer<Ctl> self(this);
    MailApi api(AppState::instance());
    try {
        const Settings doc = co_await api.settings();
        if (!self) co_return;
        settings_ = doc;
        emit changed();
    } catch (...) {
    }
}

// The arguments are taken by value because they must live in the coroutine frame across the wait
// for the save.
QCoro::Task<bool> submit(QPointer<QWidget> context, QPointer<Ctl> ctl, quilta::OrderedJsonObject changes, bool reloadMe) {
    std::exception_ptr failure;
    if (ctl) {
        const SaveResult outcome = co_await ctl->save(changes, reloadMe);
        failure = outcome.error;
    }
    // Checked ahead of both messages. A false from here says that the page went away, not that the
    // save failed; the change may well be stored.
    if (!isShown(context)) co_return false;
    if (failure) {
        MailMessageBar::I().toast(errText(failure), true);
        co_return false;
    }
    MailMessageBar::I().toast(L::t(QStringLiteral("set_saved")));
    co_return true;
}

// ---- pages ----

PageStack::PageStack(QWidget* parent) : QStackedWidget(parent) { setObjectName(QStringLiteral("lettra-settings-stack")); }

// results_ runs parallel to the widgets: every push appends one entry, even an empty callback and
// even for the root, so that takeLast() in pop belongs to the last widget. Adding a page with
// addWidget alone would shift the callbacks to the wrong pages.
void PageStack::push(QWidget* page, std::function<void(const QVariant&)> onResult) {
    addWidget(page);
    setCurrentWidget(page);
    results_.append(std::move(onResult));
    // A kit's page does not know this stack: its bar gets the way back to the page below.
    if (count() > 1) {
        if (auto* bar = page->findChild<quilta::KAppBar*>(); bar && bar->leadingKind() != quilta::BarLeading::Given) {
            auto* back = new KIconButton(QStringLiteral("back"), L::t(QStringLiteral("back")), bar, 20, 40);
            back->setObjectName(QStringLiteral("lettra-page-back"));
            QPointer<QWidget> p(page);
            connect(back, &QAbstractButton::clicked, back, [p] {
                if (p) closePage(p);
            });
            bar->setLeading(back);
        }
    }
    page->setFocus();
    emit pushed(page);
}

void PageStack::keyPressEvent(QKeyEvent* e) {
    // Alt+Left: back from the top page, by its own back arrow when it shows one.
    if (isBackKey(e) && count() > 1) {
        QWidget* top = currentWidget();
        // pop is the fallback for a page where mailGoBack returns false; the opener's callback
        // then gets an invalid QVariant.
        if (!mailGoBack(top)) pop(top);
        e->accept();
        return;
    }
    QStackedWidget::keyPressEvent(e);
}

// With root, A, B and C on the stack, pop(A, r) has at = 1: C and B are removed first and their
// callbacks get an empty QVariant, then A's gets r, and the root remains. A removed page keeps the
// stack as its parent, so closing it a second time arrives here again, finds index -1 and does
// nothing.
void PageStack::pop(QWidget* page, const QVariant& result) {
    const int at = indexOf(page);
    if (at < 0) return;
    if (at == 0) {
        emit rootClosed();
        return;
    }
    while (count() > at) {
        QWidget* top = widget(count() - 1);
        // Marked before its callback runs, so isShown is already false for this page inside the
        // callback.
        top->setProperty(kClosedProperty, true);
        removeWidget(top);
        top->deleteLater();
        std::function<void(const QVariant&)> cb = results_.isEmpty() ? nullptr : results_.takeLast();
        if (cb) cb(top == page ? result : QVariant());
    }
    setCurrentIndex(count() - 1);
    // Focus moves to the uncovered page unless it is already inside it. Key events travel from the
    // focus widget up through its parents, so without this Alt+Left might not reach keyPressEvent.
    if (QWidget* shown = currentWidget(); shown && !shown->isAncestorOf(QApplication::focusWidget())) shown->setFocus();
}

// The search starts at the parent, so a PageStack passed in itself finds an enclosing stack, not
// itself.
PageStack* PageStack::of(QWidget* w) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* s = qobject_cast<PageStack*>(p)) return s;
    return nullptr;
}

void openPage(QWidget* context, QWidget* page, std::function<void(const QVariant&)> onResult) {
    if (PageStack* stack = PageStack::of(context)) {
        stack->push(page, std::move(onResult));
        return;
    }
    // No stack will delete this page, so the window has to delete itself when closed.
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->resize(720, 640);
    page->show();
}

void closePage(QWidget* page, const QVariant& result) {
    if (!page) return;
    if (PageStack* stack = PageStack::of(page)) {
        stack->pop(page, result);
        return;
    }
    page->setProperty(kClosedProperty, true);
    page->close();
}

// The mark is looked for on the widget and all its parents, so a label inside a closed page counts
// as closed too. Visibility plays no part: a page covered by another one is still shown in this
// sense.
bool isShown(const QPointer<QWidget>& w) {
    if (!w) return false;
    for (QWidget* p = w.data(); p; p = p->parentWidget())
        if (p->property(kClosedProperty).toBool()) return false;
    return true;
}

void setWebOpener(std::function<bool(const QUrl&)> opener) { settingsWebOpener() = std::move(opener); }

void openWeb(QWidget* context, const QString& address) {
    const QUrl url(address);
    const auto& opener = settingsWebOpener();
    const bool ok = url.isValid() && (opener ? opener(url) : QDesktopServices::openUrl(url));
    if (!ok && isShown(QPointer<QWidget>(context))) MailMessageBar::I().toast(L::t(QStringLiteral("app_err_generic")), true);
}

QCoro::Task<std::optional<PickOption>> pickOne(QWidget* context, QString current, QList<PickOption> options, QString title) {
    const quilta::SheetBuilder builder = [current, options, title](const quilta::SheetCloser& close) -> QWidget* {
        const KTokens& t = lettraTheme().tokens;
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("lettra-pick-sheet"));
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 8);
        col->setSpacing(0);
        auto* head = new QLabel(title, box);
        head->setTextFormat(Qt::PlainText);
        head->setContentsMargins(20, 18, 20, 8);
        head->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; color: %1;").arg(mailColor(t.text).name()));
        col->addWidget(head);
        for (int i = 0; i < options.size(); ++i) {
            const PickOption& o = options.at(i);
            auto* entry = new QPushButton(box);
            entry->setObjectName(QStringLiteral("lettra-pick-") + o.first);
            entry->setFlat(true);
            entry->setCursor(Qt::PointingHandCursor);
            entry->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 0; background: transparent; }"
                                                "QPushButton:hover { background: %1; }")
                                     .arg(mailColor(t.highlight).name()));
            auto* row = new QHBoxLayout(entry);
            row->setContentsMargins(20, 12, 20, 12);
            auto* label = new QLabel(o.second, entry);
            label->setTextFormat(Qt::PlainText);
            label->setStyleSheet(QStringLiteral("font-size: 15px; color: %1;").arg(mailColor(t.text).name()));
            row->addWidget(label, 1);
            if (o.first == current) {
                auto* check = new QLabel(entry);
                check->setPixmap(QPixmap::fromImage(KIcon::image(QStringLiteral("check"), 18, mailColor(t.accent), 2.0)));
                check->setFixedSize(18, 18);
                check->setScaledContents(true);
                row->addWidget(check);
            }
            // A QPushButton's size hint comes from its own text, which is empty here, not from the
            // layout inside it. 46 less the margins of 12 + 12 leaves 22 px for the 15 px label.
            entry->setMinimumHeight(46);
            // The sheet answers with the row's index, not the option's value, so two options with
            // equal values stay distinct.
            QObject::connect(entry, &QPushButton::clicked, entry, [close, i] { close(QVariant(i)); });
            col->addWidget(entry);
        }
        return box;
    };
    const quilta::SheetOptions sheetOptions;
    const std::optional<QVariant> answer = co_await quilta::showAdaptiveSheet(context, builder, sheetOptions);
    // Dismissal can come back as no answer or as an invalid QVariant; both mean that nothing was
    // chosen. The index is then checked against the list because QList::at requires one in range.
    if (!answer || !answer->isValid()) co_return std::nullopt;
    const int index = answer->toInt();
    if (index < 0 || index >= options.size()) co_return std::nullopt;
    co_return options.at(index);
}

QString hostNote() {
    const std::optional<Me>& me = AppState::instance().me();
    QString who;
    if (me) who = !me->activeAccount.isEmpty() ? me->activeAccount : me->email;
    return L::t(QStringLiteral("email")) + QStringLiteral(": ") + who;
}

}  // namespace lettra
