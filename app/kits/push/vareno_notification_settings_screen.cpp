/*
 * Shows a card with the device's push permission and, below it, one card per category of a JSON
 * document from the backend, each with a push and an e-mail switch. The coroutines change the
 * members and then schedule a redraw, which picks the spinner, the error view or a list built
 * afresh from those members. A switch changes the local document first and saves afterwards; the
 * answer then replaces the document, or a failure puts that switch back. The page can be deleted
 * while a coroutine is suspended, so each one that goes on to use members tests a QPointer to it
 * after the await.
 */
#include "kits/push/vareno_notification_settings_screen.h"

#include "core/base/fire_and_forget.h"
#include "kits/push/push_page_states.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/refresh_area.h"
#include "widgets/settings/settings_rows.h"
#include "widgets/surfaces.h"
#include "widgets/text_block.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// A missing key and a value of another type both read as an empty string, so callers need only one
// fallback.
QString pushDocText(const QJsonObject& object, const char* key) {
    const QJsonValue v = object.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

QLabel* pushIconLabel(const QString& icon, double size, const QColor& color) {
    auto* label = new QLabel;
    label->setPixmap(iconPixmap(icon, size, color, label->devicePixelRatioF()));
    label->setFixedSize(int(size), int(size));
    return label;
}

// Puts `channel` of the categories with `key` back to where the rollback copy had it.
QJsonObject pushRestoreChannel(const QJsonObject& current, const QJsonObject& rollback, const QString& key,
                               const QString& channel) {
    const QJsonArray before = rollback.value(QStringLiteral("categories")).toArray();
    QJsonArray categories = current.value(QStringLiteral("categories")).toArray();
    for (qsizetype i = 0; i < categories.size(); ++i) {
        QJsonObject category = categories.at(i).toObject();
        // A non-object entry converts to an empty object whose key reads as empty; the isObject()
        // test keeps it from matching an empty key and being overwritten.
        if (!categories.at(i).isObject() || pushDocText(category, "key") != key) continue;
        QJsonValue old;
        // The same position is tried first, so that two categories sharing a key each get their
        // own old value back. If the current document has another order, say "news" moved from
        // index 0 to 2, the search by key below finds it.
        if (i < before.size() && pushDocText(before.at(i).toObject(), "key") == key) {
            old = before.at(i).toObject().value(channel);
        } else {
            for (const QJsonValue& b : before)
                if (pushDocText(b.toObject(), "key") == key) {
                    old = b.toObject().value(channel);
                    break;
                }
        }
        // Undefined means the rollback category had no such channel, so the key is taken out
        // again.
        if (old.isUndefined()) category.remove(channel);
        else category.insert(channel, old);
        categories.replace(i, category);
    }
    // Starts from the current document, so its title, labels and other categories keep what they
    // gained since the rollback copy was taken.
    QJsonObject restored = current;
    restored.insert(QStringLiteral("categories"), categories);
    return restored;
}

// Gives the refresh handler a finished task to return once the page is gone. That handler is a
// plain function returning a task, not a coroutine, so nothing reads its captures after a
// suspension.
QCoro::Task<void> pushNothingToRefresh() { co_return; }

}  // namespace

VarenoNotificationSettingsScreen::VarenoNotificationSettingsScreen(std::shared_ptr<VarenoPushBackend> backend,
                                                                   const QString& lang, PushStatusQuery permissionStatus,
                                                                   PushPermissionRequest requestPermission, QWidget* parent)
    : QWidget(parent),
      backend_(std::move(backend)),
      texts_(VarenoPushTexts::of(lang)),
      permissionStatus_(std::move(permissionStatus)),
      requestPermission_(std::move(requestPermission)) {
    setObjectName(QStringLiteral("vareno-push-settings"));
    auto* column = pageColumn(this);
    bar_ = new KAppBar(texts_.title(), this);
    column->addWidget(bar_);
    const PushPageStates states = pushPageStates(column, QStringLiteral("vareno-push"), texts_.loadError(), texts_.retry(),
                                                 KButton::Kind::Outlined);
    stack_ = states.stack;
    loadingView_ = states.loading;
    errorView_ = states.error;
    KButton* retry = states.retry;
    QPointer<VarenoNotificationSettingsScreen> self(this);
    connect(retry, &QAbstractButton::clicked, this, [self] {
        if (self) fireAndForget(self->load());
    });

    area_ = new RefreshArea;
    area_->setObjectName(QStringLiteral("vareno-push-list"));
    area_->setOnRefresh([self]() -> QCoro::Task<void> {
        if (!self) return pushNothingToRefresh();
        return self->refresh();
    });
    stack_->addWidget(area_);

    // redraw() works on the bar, the stack and its pages, so it must come after all of them are
    // set. The two tasks started next run independently and may finish in either order, as each
    // writes its own members.
    redraw();
    fireAndForget(load());
    fireAndForget(checkPermission());
}

VarenoNotificationSettingsScreen::~VarenoNotificationSettingsScreen() = default;

// Returns a changed copy and leaves `document` as it was, which lets toggle() keep the old one for
// its rollback. With key "news", channel "email" and false, {"key":"news","push":true} becomes
// {"key":"news","push":true,"email":false}. Every category with that key is changed, and an
// unknown key changes none.
QJsonObject VarenoNotificationSettingsScreen::withChannel(const QJsonObject& document, const QString& key,
                                                          const QString& channel, bool value) {
    QJsonArray categories;
    for (const QJsonValue& entry : document.value(QStringLiteral("categories")).toArray()) {
        if (!entry.isObject()) {
            // Entries that are not objects keep their place, so positions still agree with the
            // rollback copy that pushRestoreChannel() compares by index.
            categories.append(entry);
            continue;
        }
        QJsonObject category = entry.toObject();
        if (pushDocText(category, "key") == key) category.insert(channel, value);
        categories.append(category);
    }
    QJsonObject next = document;
    // A document without "categories" stays without it instead of gaining an empty array.
    if (document.contains(QStringLiteral("categories")) || !categories.isEmpty())
        next.insert(QStringLiteral("categories"), categories);
    return next;
}

QCoro::Task<void> VarenoNotificationSettingsScreen::load() {
    QPointer<VarenoNotificationSettingsScreen> self(this);
    // This copy keeps the backend alive until the request ends, even if the page and its own
    // pointer go first.
    std::shared_ptr<VarenoPushBackend> backend = backend_;
    loading_ = true;
    loadFailed_ = false;
    scheduleRedraw();
    std::optional<QJsonObject> loaded;
    try {
        loaded = co_await backend->prefs();
    } catch (...) {
        loaded.reset();
    }
    if (!self) co_return;
    loading_ = false;
    // A failed load leaves the earlier document in place, so the bar keeps its title while the
    // error view is shown.
    if (loaded) document_ = *loaded;
    else loadFailed_ = true;
    scheduleRedraw();
}

QCoro::Task<void> VarenoNotificationSettingsScreen::checkPermission() {
    QPointer<VarenoNotificationSettingsScreen> self(this);
    // The copy in this frame keeps the callable alive while its task is pending, even if the page
    // is deleted. Without a query passed in, the shared VarenoPush instance is asked.
    const PushStatusQuery query = permissionStatus_;
    // A failing query is not caught here: the card keeps what it showed.
    const PushStatus status = query ? co_await query() : co_await VarenoPush::instance().permissionStatus();
    if (!self) co_return;
    status_ = status;
    // Set even when the answer holds no status: "asked, but unavailable" then differs from "not
    // asked yet" in deviceCard().
    statusKnown_ = true;
    scheduleRedraw();
}

QCoro::Task<void> VarenoNotificationSettingsScreen::refresh() {
    QPointer<VarenoNotificationSettingsScreen> self(this);
    // load() catches a failing backend itself, so the permission is checked after a failed load
    // too. The returned task ends only when both steps are done.
    co_await load();
    if (!self) co_return;
    co_await checkPermission();
}

QCoro::Task<void> VarenoNotificationSettingsScreen::enablePush() {
    QPointer<VarenoNotificationSettingsScreen> self(this);
    const PushPermissionRequest request = requestPermission_;
    if (request) co_await request();
    else co_await VarenoPush::instance().requestPermission();
    if (!self) co_return;
    // The outcome of the request is not used; the status is queried again, so the card shows what
    // the device reports now.
    co_await checkPermission();
}

// The strings are taken by value because this coroutine runs on after the click handler that
// passed them has returned.
QCoro::Task<void> VarenoNotificationSettingsScreen::toggle(QString key, QString channel, bool value) {
    QPointer<VarenoNotificationSettingsScreen> self(this);
    std::shared_ptr<VarenoPushBackend> backend = backend_;
    const QJsonObject rollback = document_.value_or(QJsonObject());
    document_ = withChannel(rollback, key, channel, value);
    scheduleRedraw();
    emit stateChanged();
    // Only the switched channel is sent, keyed by category: turning off push for "news" gives
    // {"news":{"push":false}}.
    QJsonObject change;
    change.insert(channel, value);
    QJsonObject changes;
    changes.insert(key, change);
    const QString lang = texts_.saveLang();
    // Capturing by reference works here because this frame, which holds the locals, stays
    // suspended until pushSaved() is done.
    const std::optional<QJsonObject> saved =
        co_await pushSaved([&backend, &changes, &lang] { return backend->savePrefs(changes, lang); });
    if (!self) co_return;
    if (saved) {
        // The answer replaces the whole document, so anything else the server changed shows as
        // well.
        document_ = *saved;
    } else {
        // Only this save's own switch goes back; saves that succeeded meanwhile stay.
        document_ = pushRestoreChannel(document_.value_or(QJsonObject()), rollback, key, channel);
        toast(texts_.saveError());
    }
    scheduleRedraw();
}

// Update the members before calling this: stateChanged goes out at once, before the redraw is
// requested, and its listeners may read the new state.
void VarenoNotificationSettingsScreen::scheduleRedraw() {
    emit stateChanged();
    redraws_.schedule();
}

void VarenoNotificationSettingsScreen::redraw() {
    const QString title = document_ ? pushDocText(*document_, "title") : QString();
    bar_->setTitle(title.isEmpty() ? texts_.title() : title);
    // Loading wins over everything else, so a refresh also swaps the list for the spinner. The
    // list is built only when it is about to be shown.
    if (loading_) {
        stack_->setCurrentWidget(loadingView_);
    } else if (loadFailed_) {
        stack_->setCurrentWidget(errorView_);
    } else {
        area_->setContent(buildList(), true);
        stack_->setCurrentWidget(area_);
    }
}

// Works without a document too: the intro and the categories then read as empty and only the
// device card remains.
QWidget* VarenoNotificationSettingsScreen::buildList() {
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(10);
    column->addWidget(deviceCard());
    const QJsonObject doc = document_.value_or(QJsonObject());
    const QString intro = pushDocText(doc, "intro");
    if (!intro.isEmpty()) {
        auto* text = new TextBlock(intro, [] { return uiFont(14); }, Tone::slate600, 1.4);
        text->setObjectName(QStringLiteral("vareno-push-intro"));
        column->addWidget(text);
    }
    const QJsonObject labels = doc.value(QStringLiteral("labels")).toObject();
    for (const QJsonValue& entry : doc.value(QStringLiteral("categories")).toArray())
        if (entry.isObject()) column->addWidget(categoryCard(entry.toObject(), labels));
    column->addStretch();
    return list;
}

QWidget* VarenoNotificationSettingsScreen::deviceCard() {
    // Until the first answer a thin gap stands in for the card, so no permission state is claimed
    // early.
    if (!statusKnown_) {
        auto* gap = new QWidget;
        gap->setFixedHeight(4);
        return gap;
    }
    const bool on = status_ && (*status_ == push_status::authorized || *status_ == push_status::provisional);
    // With no status both `on` and `off` are false, which selects the "unavailable" text and
    // leaves out the enable button. Any status other than authorized or provisional counts as off.
    const bool off = status_ && !on;
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(pushIconLabel(on ? QStringLiteral("notifications_active") : QStringLiteral("notifications_off"), 24,
                                 uiTheme().scheme.primary),
                   0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(texts_.deviceTitle());
    title->setFont(uiFont(15, 600));
    texts->addWidget(title);
    auto* state = new TextBlock(on ? texts_.deviceOn() : off ? texts_.deviceOff() : texts_.deviceUnavailable(),
                                [] { return uiFont(13); }, Tone::slate500, 1.35);
    state->setObjectName(QStringLiteral("vareno-push-device-text"));
    texts->addWidget(state);
    row->addLayout(texts, 1);
    if (off) {
        auto* enable = new KButton(texts_.enable(), KButton::Kind::Filled);
        enable->setObjectName(QStringLiteral("vareno-push-enable"));
        QPointer<VarenoNotificationSettingsScreen> self(this);
        connect(enable, &QAbstractButton::clicked, this, [self] {
            if (self) fireAndForget(self->enablePush());
        });
        row->addSpacing(8);
        row->addWidget(enable, 0, Qt::AlignVCenter);
    }
    auto* card = new KCard(inner, QMargins(14, 12, 14, 12));
    card->setObjectName(QStringLiteral("vareno-push-device"));
    return card;
}

QWidget* VarenoNotificationSettingsScreen::categoryCard(const QJsonObject& category, const QJsonObject& labels) {
    const QString key = pushDocText(category, "key");
    // The key stands in only when the label is not a string; an empty label stays empty.
    const QString label = category.value(QStringLiteral("label")).isString() ? pushDocText(category, "label") : key;
    // Only a JSON true locks the category; a missing value, 1 or "true" does not. The switch
    // states below are read the same way.
    const bool locked = category.value(QStringLiteral("locked")) == QJsonValue(true);
    const QString reason = pushDocText(category, "locked_reason");
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(label);
    title->setFont(uiFont(16, 600));
    title->setWordWrap(true);
    head->addWidget(title, 1);
    if (locked) {
        QLabel* lock = pushIconLabel(QStringLiteral("lock"), 18, Tone::slate500);
        lock->setObjectName(QStringLiteral("vareno-push-lock-") + key);
        head->addWidget(lock);
    }
    column->addLayout(head);
    column->addSpacing(4);
    column->addWidget(new TextBlock(pushDocText(category, "description"), [] { return uiFont(12); }, Tone::slate500, 1.35));

    auto* switches = new QHBoxLayout;
    switches->setSpacing(12);
    QPointer<VarenoNotificationSettingsScreen> self(this);
    // Each name serves as the category's field, the key of its caption in `labels`, the end of the
    // row's object name ("vareno-push-news-email") and the channel that toggle() saves, so these
    // must stay the same.
    for (const char* channel : {"push", "email"}) {
        const QString ch = QString::fromLatin1(channel);
        QString caption = pushDocText(labels, channel);
        if (caption.isEmpty()) caption = ch == QLatin1String("push") ? QStringLiteral("Push") : QStringLiteral("E-mail");
        SettingsRow* row = SettingsRow::toggle(caption, QString(), category.value(ch) == QJsonValue(true));
        row->setObjectName(QStringLiteral("vareno-push-") + key + QLatin1Char('-') + ch);
        row->setInert(locked);
        row->setDimmed(locked);
        row->setContentsMargins(0, 0, 0, 0);
        connect(row, &SettingsRow::switched, this, [self, key, ch](bool on) {
            if (self) fireAndForget(self->toggle(key, ch, on));
        });
        switches->addWidget(row, 1);
    }
    column->addLayout(switches);
    // A reason on a category that is not locked is ignored.
    if (locked && !reason.isEmpty()) {
        column->addWidget(new TextBlock(reason, [] { return uiFont(12); }, Tone::slate600, 1.35));
        column->addSpacing(8);
    }
    auto* card = new KCard(inner, QMargins(14, 12, 14, 6));
    card->setObjectName(QStringLiteral("vareno-push-cat-") + key);
    return card;
}

}  // namespace quilta
