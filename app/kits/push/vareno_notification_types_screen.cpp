/*
 * Shows a page of notification switches built from a JSON document, which a load callback supplies
 * and a save callback answers after a change. That document and the loading, failed and saving
 * flags are the page's state: load and apply change them and call scheduleRedraw, then redraw
 * picks one of three stacked views and rebuilds the list from scratch. Switch positions are
 * derived from the document at each rebuild, so putting the old document back is enough to undo a
 * failed save. Both coroutines check after their await that the page still exists before they
 * touch a member.
 */
#include "kits/push/vareno_notification_types_screen.h"

#include "core/base/fire_and_forget.h"
#include "kits/push/push_page_states.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/settings/settings_rows.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Any JSON value as the text the page shows or sends.
QString typesValueText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers are written without decimals, so a numeric key 7 gives "7" and matches a
        // change keyed "7", while 2.5 gives "2.5".
        if (d == double(qint64(d))) return QString::number(qint64(d));
        return QString::number(d);
    }
    // Null, missing values, arrays and objects all end here; the empty result is what the
    // fallbacks for titles and notes test for.
    return QString();
}

}  // namespace

VarenoNotificationTypesScreen::VarenoNotificationTypesScreen(const QString& lang, Load load, Save save, QWidget* parent)
    : QWidget(parent), lang_(langOf(lang)), load_(std::move(load)), save_(std::move(save)) {
    setObjectName(QStringLiteral("vareno-types"));
    auto* column = pageColumn(this);
    bar_ = new KAppBar(t("Notifications", "Notificações", "通知"), this);
    column->addWidget(bar_);
    const QString loadError = t("Could not load. Check your connection.", "Não foi possível carregar. Verifique a conexão.",
                                "読み込めませんでした。接続を確認してください。");
    const QString retryText = t("Try again", "Tentar de novo", "再試行");
    const PushPageStates states =
        pushPageStates(column, QStringLiteral("vareno-types"), loadError, retryText, KButton::Kind::Filled);
    stack_ = states.stack;
    loadingView_ = states.loading;
    errorView_ = states.error;
    KButton* retry = states.retry;
    QPointer<VarenoNotificationTypesScreen> self(this);
    connect(retry, &QAbstractButton::clicked, this, [self] {
        if (self) fireAndForget(self->load());
    });

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("vareno-types-list"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    stack_->addWidget(scroll_);

    // The bar and all three views must exist by now, since redraw uses them; loading_ starts true,
    // so this first pass shows the loading view.
    redraw();
    // The constructor's parameter `load` hides the method and has already been moved from, so
    // `this->` is needed to reach the coroutine.
    fireAndForget(this->load());
}

VarenoNotificationTypesScreen::~VarenoNotificationTypesScreen() = default;

QString VarenoNotificationTypesScreen::langOf(const QString& lang) {
    const QString code = lang.toLower();
    if (code.startsWith(QLatin1String("ja"))) return QStringLiteral("ja");
    if (code.startsWith(QLatin1String("pt"))) return QStringLiteral("pt");
    return QStringLiteral("en");
}

QString VarenoNotificationTypesScreen::t(const char* en, const char* pt, const char* ja) const {
    if (lang_ == QLatin1String("pt")) return QString::fromUtf8(pt);
    if (lang_ == QLatin1String("ja")) return QString::fromUtf8(ja);
    return QString::fromUtf8(en);
}

// Works on a copy, so the caller's document stays intact. Entries keep their order, and those that
// are not objects pass through unchanged. With changes {"news": false} and no `general`, each
// category keyed "news" gets enabled false and the rest stay as they were; with empty changes and
// general false, the types keep their own "enabled" values.
QJsonObject VarenoNotificationTypesScreen::applied(const QJsonObject& document, const QJsonObject& changes,
                                                   std::optional<bool> general) {
    QJsonObject next = document;
    if (general) next.insert(QStringLiteral("general"), *general);
    QJsonArray categories;
    for (const QJsonValue& entry : document.value(QStringLiteral("categories")).toArray()) {
        if (entry.isObject()) {
            QJsonObject type = entry.toObject();
            const QString key = typesValueText(type.value(QStringLiteral("key")));
            if (changes.contains(key)) {
                type.insert(QStringLiteral("enabled"), changes.value(key));
                categories.append(type);
                continue;
            }
        }
        categories.append(entry);
    }
    next.insert(QStringLiteral("categories"), categories);
    return next;
}

QCoro::Task<void> VarenoNotificationTypesScreen::load() {
    QPointer<VarenoNotificationTypesScreen> self(this);
    // Copies in the coroutine frame keep the callable and the language alive until the task ends,
    // even if the page is destroyed during the wait.
    const Load callback = load_;
    const QString lang = lang_;
    loading_ = true;
    loadFailed_ = false;
    scheduleRedraw();
    std::optional<QJsonObject> loaded;
    try {
        // An empty callback leaves `loaded` unset, which ends as a failed load just as an
        // exception does.
        if (callback) loaded = co_await callback(lang);
    } catch (...) {
        loaded.reset();
    }
    if (!self) co_return;
    loading_ = false;
    // A failed reload keeps the earlier document, but redraw still shows the error view because it
    // tests loadFailed_ first.
    if (loaded) document_ = *loaded;
    else loadFailed_ = true;
    scheduleRedraw();
}

QCoro::Task<void> VarenoNotificationTypesScreen::apply(QJsonObject changes, std::optional<bool> general) {
    QPointer<VarenoNotificationTypesScreen> self(this);
    const Save callback = save_;
    const QString lang = lang_;
    // The snapshot is the whole document, not one switch, so a rollback would also undo any other
    // change made during the save; the inert switches in buildList guard against that. With no
    // document yet, the rollback is none and leads to the error view.
    const std::optional<QJsonObject> rollback = document_;
    saving_ = true;
    document_ = applied(document_.value_or(QJsonObject()), changes, general);
    scheduleRedraw();
    std::optional<QJsonObject> saved;
    // The lambda refers to locals and by-value parameters, which live in this coroutine's frame
    // and so outlast the await. Without a callback `saved` stays unset and the failure branch
    // runs.
    if (callback) saved = co_await pushSaved([&callback, &general, &changes, &lang] { return callback(general, changes, lang); });
    if (!self) co_return;
    saving_ = false;
    if (saved) {
        document_ = *saved;
    } else {
        document_ = rollback;
        toast(t("Could not save. Please try again.", "Não foi possível salvar. Tente de novo.",
                "保存できませんでした。もう一度お試しください。"));
    }
    scheduleRedraw();
}

void VarenoNotificationTypesScreen::scheduleRedraw() {
    // Directly connected listeners run before the redraw is scheduled, so they read the new state
    // while the widgets may still show the old one.
    emit stateChanged();
    redraws_.schedule();
}

void VarenoNotificationTypesScreen::redraw() {
    const QJsonObject labels = document_ ? document_->value(QStringLiteral("labels")).toObject() : QJsonObject();
    const QString title = typesValueText(labels.value(QStringLiteral("title")));
    bar_->setTitle(title.isEmpty() ? t("Notifications", "Notificações", "通知") : title);
    if (loading_) {
        stack_->setCurrentWidget(loadingView_);
    } else if (loadFailed_ || !document_) {
        stack_->setCurrentWidget(errorView_);
    } else {
        // Setting a new widget starts the list at the top, so the position is read first and put
        // back afterwards. The old list is taken out because setWidget would otherwise delete it
        // at once; deleteLater leaves that to the event loop.
        const int position = scroll_->widget() ? scroll_->verticalScrollBar()->value() : 0;
        if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
        scroll_->setWidget(buildList());
        scroll_->verticalScrollBar()->setValue(position);
        stack_->setCurrentWidget(scroll_);
    }
}

QWidget* VarenoNotificationTypesScreen::buildList() {
    const QJsonObject doc = document_.value_or(QJsonObject());
    const QJsonObject labels = doc.value(QStringLiteral("labels")).toObject();
    // Only a literal false turns the master off; a missing or non-boolean value counts as on.
    // "enabled" below follows the same rule, while "locked" needs a literal true.
    const bool general = doc.value(QStringLiteral("general")) != QJsonValue(false);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);
    QPointer<VarenoNotificationTypesScreen> self(this);

    QString masterTitle = typesValueText(labels.value(QStringLiteral("general")));
    if (masterTitle.isEmpty()) masterTitle = t("All notifications", "Todas as notificações", "すべての通知");
    SettingsRow* master = SettingsRow::toggle(masterTitle, typesValueText(labels.value(QStringLiteral("general_hint"))), general);
    master->setObjectName(QStringLiteral("rich-general"));
    master->setInert(saving_);
    connect(master, &SettingsRow::switched, this, [self](bool on) {
        if (self) fireAndForget(self->apply(QJsonObject(), on));
    });
    column->addWidget(master);
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    // A plain QWidget does not paint its palette's window colour unless auto-fill is on, and the
    // line would be invisible.
    divider->setAutoFillBackground(true);
    QPalette dp = divider->palette();
    dp.setColor(QPalette::Window, Tone::slate200);
    divider->setPalette(dp);
    column->addWidget(divider);

    QString lockedNote = typesValueText(labels.value(QStringLiteral("locked")));
    if (lockedNote.isEmpty()) lockedNote = t("Always on", "Sempre ligado", "常にオン");
    for (const QJsonValue& entry : doc.value(QStringLiteral("categories")).toArray()) {
        if (!entry.isObject()) continue;
        const QJsonObject type = entry.toObject();
        const QString key = typesValueText(type.value(QStringLiteral("key")));
        const bool locked = type.value(QStringLiteral("locked")) == QJsonValue(true);
        const bool enabled = type.value(QStringLiteral("enabled")) != QJsonValue(false);
        QStringList second;
        const QString description = typesValueText(type.value(QStringLiteral("description")));
        if (!description.isEmpty()) second.append(description);
        if (locked) second.append(lockedNote);
        // The shown position is not always the stored one: with the master off, a free type with
        // enabled true is drawn off, yet its stored value survives and shows again when the master
        // returns. A locked type is drawn on even then.
        const bool on = locked || (general && enabled);
        SettingsRow* row = SettingsRow::toggle(typesValueText(type.value(QStringLiteral("label"))),
                                               second.join(QStringLiteral(" · ")), on);
        row->setObjectName(QStringLiteral("rich-") + key);
        // A running save blocks the row without dimming it, so the list does not flicker grey at
        // each change.
        row->setInert(locked || !general || saving_);
        row->setDimmed(locked || !general);
        connect(row, &SettingsRow::switched, this, [self, key](bool value) {
            if (self) fireAndForget(self->apply(QJsonObject{{key, value}}, std::nullopt));
        });
        column->addWidget(row);
    }
    column->addStretch();
    return list;
}

}  // namespace quilta
