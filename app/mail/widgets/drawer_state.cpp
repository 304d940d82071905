/*
 * Loads the drawer's folders and quota, keeps them, and runs the switch between mailboxes. Each
 * change of state is announced through changed(), on which the view redraws. The requests are
 * coroutines that may resume after the object is gone, so load() checks a QPointer after each wait
 * before it touches a member. Errors while loading are dropped; an error while switching becomes a
 * toast.
 */
#include "mail/widgets/drawer_state.h"

#include "mail/core/app_state.h"
#include "mail/core/mail_api.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace lettra {

namespace {
// Takes a number or a string: 12.9 gives 12, " 2048 " gives 2048, and "2 GB" or null gives none.
std::optional<qint64> drawerWhole(const QJsonValue& v) {
    if (v.isDouble()) return qint64(v.toDouble());
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}
}  // namespace

QuotaFigures QuotaFigures::from(const QJsonObject& q) {
    QuotaFigures f;
    f.used = drawerWhole(q.value(QStringLiteral("used"))).value_or(0);
    f.limit = drawerWhole(q.value(QStringLiteral("limit")));
    // A missing, unreadable, zero or negative limit counts as unlimited. So when `unlimited` is
    // false the limit is set and positive, which the division below and text() rely on.
    f.unlimited = q.value(QStringLiteral("unlimited")).toBool(false) || !f.limit || *f.limit <= 0;
    // 900 of 1000 gives 0.9, shown amber; 1200 of 1000 is held at 1.0, shown red.
    f.share = f.unlimited ? 0.0 : std::clamp(double(f.used) / double(*f.limit), 0.0, 1.0);
    return f;
}

quint32 QuotaFigures::colour(quint32 accent) const {
    if (share > 0.95) return kRed;
    if (share > 0.8) return kAmber;
    return accent;
}

QString QuotaFigures::text() const {
    if (unlimited) return humanBytes(used);
    return humanBytes(used) + QStringLiteral(" / ") + humanBytes(*limit);
}

DrawerState::DrawerState(AppState& session, Hooks hooks, QObject* parent)
    : QObject(parent), session_(session), api_(new MailApi(session)), hooks_(std::move(hooks)) {}

DrawerState::~DrawerState() { delete api_; }

bool DrawerState::accountRowsShown() const { return session_.me() && session_.me()->accounts.size() >= 2; }

QCoro::Task<void> DrawerState::load() {
    QPointer<DrawerState> self(this);
    try {
        FoldersResult f = co_await api_->folders();
        if (!self) co_return;
        tags_ = f.tags;
        emit changed();
    } catch (...) {
    }
    if (!self) co_return;
    try {
        const QJsonObject reply = co_await api_->quota();
        if (!self) co_return;
        const QJsonValue q = reply.value(QStringLiteral("quota"));
        // A reply without a quota object clears the old figures, while a failed request leaves
        // them standing.
        if (q.isObject())
            quota_ = q.toObject();
        else
            quota_.reset();
        emit changed();
    } catch (...) {
    }
}

void DrawerState::pick(const QString& path, const QString& label) {
    if (hooks_.closeDrawer) hooks_.closeDrawer();
    if (hooks_.onPick) hooks_.onPick(path, label);
}

QCoro::Task<void> DrawerState::switchTo(QString email) {
    if (switching_) co_return;
    if (session_.me() && email == session_.me()->activeAccount) co_return;
    QPointer<DrawerState> self(this);
    // Set before the first wait, so a second click is turned away while the switch runs.
    switching_ = true;
    emit changed();
    QString failText;
    try {
        co_await api_->switchAccount(email);
        co_await session_.refreshMe();
        if (self) {
            if (hooks_.closeDrawer) hooks_.closeDrawer();
            if (hooks_.onPick) hooks_.onPick(QStringLiteral("INBOX"), L::t(QStringLiteral("folder_inbox")));
            if (hooks_.onChanged) hooks_.onChanged();
            // Waiting here keeps switching() true until the new mailbox's folders and quota have
            // been asked for.
            co_await load();
        }
    } catch (...) {
        failText = errText(std::current_exception());
    }
    if (!self) co_return;
    if (!failText.isEmpty()) MailMessageBar::I().toast(failText, true);
    switching_ = false;
    emit changed();
}

}  // namespace lettra
