/*
 * Loads a JSON settings document, lets the user edit its "prefs" in memory and posts them back,
 * with the state object holding the data and the body widget showing it. Each setter goes through
 * editPrefs, which changes the document and emits changed; the body answers that signal by
 * throwing its rows away and building new ones from the state. Nothing reaches the source until
 * save runs, and its answer then becomes the whole document. The widgets keep no settings of their
 * own, so what they show is what the state holds.
 */
#include "office/view/office_push.h"

#include "widgets/icons.h"

#include <QtCore/QJsonArray>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <cmath>

namespace quilta::office {

namespace {

// A missing key or a value of another type becomes an empty object, so lookups can be chained
// through nested levels without a check at each one.
QJsonObject pushMap(const QJsonValue& v) { return v.isObject() ? v.toObject() : QJsonObject(); }

}  // namespace

OfficePushState::OfficePushState(std::shared_ptr<OfficeSource> source, QString lang, std::function<QString(const QString&)> tr,
                                 QObject* parent)
    : QObject(parent), source_(std::move(source)), lang_(std::move(lang)), tr_(std::move(tr)) {}

// A failed request leaves the document as it was and only sets the message, so rebuild shows that
// text in place of the "…" when there was no document yet.
QCoro::Task<void> OfficePushState::load() {
    // The object can be destroyed while the request is pending. After each co_await this guard is
    // tested before any member is touched, on the success path and in the catch block alike.
    QPointer<OfficePushState> self(this);
    if (!source_) co_return;
    const QString call = QString::fromLatin1("push");
    const QString lang = lang_;
    try {
        const QMap<QString, QString> query;  // named: GCC 12 destroys a braced temporary in a co_await twice
        const QJsonObject answer = co_await source_->get(call, lang, query);
        if (!self) co_return;
        data = answer;
    } catch (...) {
        if (!self) co_return;
        msg = copyText(QString::fromLatin1("ov3_push_err"));
    }
    emit changed();
}

// Does nothing without a source, without a "prefs" object or while an earlier save is still
// running.
QCoro::Task<void> OfficePushState::save() {
    QPointer<OfficePushState> self(this);
    if (!source_ || !data || !data->value(QLatin1String("prefs")).isObject() || busy) co_return;
    busy = true;
    // Announced before the request goes out so that the rebuilt save button is disabled during the
    // wait.
    emit changed();
    const QString call = QString::fromLatin1("push");
    const QString lang = lang_;
    // The body is the whole "prefs" object, so keys that no setter here touches go back unchanged.
    const QJsonObject body = data->value(QLatin1String("prefs")).toObject();
    try {
        const QJsonObject answer = co_await source_->post(call, lang, body);
        if (!self) co_return;
        data = answer;
        msg = copyText(QString::fromLatin1("ov3_push_saved"));
    } catch (...) {
        if (!self) co_return;
        msg = copyText(QString::fromLatin1("ov3_push_err"));
    }
    // Reached after success and after failure, so the button becomes usable again either way.
    busy = false;
    emit changed();
}

// True as well when there is no document or no "prefs" object. rebuild tests for a missing
// document first, so the waiting or error text wins over the blocked text.
bool OfficePushState::blocked() const {
    return !data || data->value(QLatin1String("blocked")) == QJsonValue(true) || !data->value(QLatin1String("prefs")).isObject();
}
QJsonObject OfficePushState::prefs() const { return data ? pushMap(data->value(QLatin1String("prefs"))) : QJsonObject(); }
// Compared with a JSON true: a number 1 or the string "true" counts as off. The other switches are
// read the same way.
bool OfficePushState::enabled() const { return prefs().value(QLatin1String("enabled")) == QJsonValue(true); }

QStringList OfficePushState::types() const {
    QStringList out;
    if (!data) return out;
    // Entries that are not strings are converted, so a number 5 is listed as "5".
    for (const QJsonValue& t : data->value(QLatin1String("types")).toArray())
        out << (t.isString() ? t.toString() : t.toVariant().toString());
    return out;
}

bool OfficePushState::typeOn(const QString& type) const {
    return pushMap(prefs().value(QLatin1String("types"))).value(type) == QJsonValue(true);
}
bool OfficePushState::defaultOn(const QString& type) const {
    return data && pushMap(data->value(QLatin1String("defaults"))).value(type) == QJsonValue(true);
}
bool OfficePushState::quietOn() const { return pushMap(prefs().value(QLatin1String("quiet"))).value(QLatin1String("on")) == QJsonValue(true); }

int OfficePushState::hour(const QString& key) const {
    const QJsonValue v = pushMap(prefs().value(QLatin1String("quiet"))).value(key);
    if (!v.isDouble() || !std::isfinite(v.toDouble())) return 0;
    // Clamped while still a double, because converting an out-of-range double to int is undefined.
    // 7.9 gives 7, -2 gives 0 and 30 gives 23.
    return int(std::clamp(std::floor(v.toDouble()), 0.0, 23.0));
}

// QJsonObject is a value, so the edit works on a copy that must be inserted again to take effect.
// The signal goes out even when the edit changed nothing.
void OfficePushState::editPrefs(const std::function<void(QJsonObject&)>& edit) {
    if (!data || !data->value(QLatin1String("prefs")).isObject()) return;
    QJsonObject p = data->value(QLatin1String("prefs")).toObject();
    edit(p);
    data->insert(QStringLiteral("prefs"), p);
    emit changed();
}

void OfficePushState::setEnabled(bool on) {
    editPrefs([on](QJsonObject& p) { p.insert(QStringLiteral("enabled"), on); });
}
void OfficePushState::setType(const QString& type, bool on) {
    editPrefs([&](QJsonObject& p) {
        // Nested objects need the same read, change and insert at their own level; the other types
        // keep their values, and a missing "types" object is created here.
        QJsonObject t = pushMap(p.value(QLatin1String("types")));
        t.insert(type, on);
        p.insert(QStringLiteral("types"), t);
    });
}
void OfficePushState::setQuiet(bool on) {
    editPrefs([on](QJsonObject& p) {
        QJsonObject q = pushMap(p.value(QLatin1String("quiet")));
        q.insert(QStringLiteral("on"), on);
        p.insert(QStringLiteral("quiet"), q);
    });
}
void OfficePushState::setHour(const QString& key, int h) {
    editPrefs([&](QJsonObject& p) {
        QJsonObject q = pushMap(p.value(QLatin1String("quiet")));
        // Only the picked hour is written, so the other one keeps its stored form even if hour()
        // shows it clamped.
        q.insert(key, std::clamp(h, 0, 23));
        p.insert(QStringLiteral("quiet"), q);
    });
}

// ---- content

OfficePushBody::OfficePushBody(std::shared_ptr<OfficeSource> source, QString lang, std::function<QString(const QString&)> tr,
                               std::function<void()> close, QWidget* parent)
    : QWidget(parent), state_(new OfficePushState(std::move(source), std::move(lang), std::move(tr), this)), close_(std::move(close)) {
    setObjectName(QStringLiteral("office-push"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1C, 0x18, 0x28));
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::Base, QColor(0x26, 0x20, 0x37));
    pal.setColor(QPalette::Button, QColor(0x26, 0x20, 0x37));
    pal.setColor(QPalette::ButtonText, Qt::white);
    setPalette(pal);
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);
    setStyleSheet(QStringLiteral("QLabel, QCheckBox { color: white; } QCheckBox:disabled { color: #8d87a3; }"
                                 "QComboBox { background: #262037; color: white; border: 1px solid #4f4766; border-radius: 6px; padding: 2px 8px; }"
                                 "QComboBox:disabled { color: #8d87a3; } QComboBox QAbstractItemView { background: #262037; color: white; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 16, 18, 16);
    outer->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* bell = new QLabel;
    bell->setPixmap(iconPixmap(QStringLiteral("notifications_none"), 22, QColor(0xFF, 0xD0, 0x8A), devicePixelRatioF()));
    header->addWidget(bell);
    auto* title = new QLabel(state_->copyText(QStringLiteral("ov3_push_title")));
    title->setStyleSheet(QStringLiteral("color:#FFE9B8;font-size:18px;font-weight:800;"));
    header->addWidget(title, 1);
    auto* closeBtn = new QToolButton;
    closeBtn->setObjectName(QStringLiteral("office-push-close"));
    closeBtn->setAutoRaise(true);
    closeBtn->setIcon(makeIcon(QStringLiteral("close"), 20, QColor(255, 255, 255, 178)));
    connect(closeBtn, &QToolButton::clicked, this, [this] {
        // The callback is looked up at the click, so one given later through setClose is used.
        if (close_) close_();
    });
    header->addWidget(closeBtn);
    outer->addLayout(header);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(6);
    outer->addLayout(rows_);
    outer->addStretch(1);
    // Connected before the load starts so its changed signal cannot be missed; the direct rebuild
    // fills the rows with the waiting text until then.
    connect(state_, &OfficePushState::changed, this, &OfficePushBody::rebuild);
    rebuild();
    QCoro::connect(state_->load(), this, [] {});
}

void OfficePushBody::paintEvent(QPaintEvent*) {
    // The same colour as the palette's Window role above; the two have to be changed together.
    QPainter p(this);
    p.fillRect(rect(), QColor(0x1C, 0x18, 0x28));
}

void OfficePushBody::rebuild() {
    while (QLayoutItem* item = rows_->takeAt(0)) {
        // A rebuild often runs inside the toggled signal of one of these very widgets, so they are
        // deleted later, once control is back in the event loop. Deleting the sender at once would
        // crash.
        if (QWidget* w = item->widget()) w->deleteLater();
        // Deleting a layout does not delete the widgets it places, so those of the hours and save
        // rows are taken out first. This goes one level deep; a row with a layout nested further
        // would leave its widgets behind.
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (inner->widget()) inner->widget()->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
    OfficePushState& s = *state_;
    const auto dim = [](const QString& text, int px) {
        auto* l = new QLabel(text);
        l->setWordWrap(true);
        l->setStyleSheet(QStringLiteral("color:#A7A1BD;font-size:%1px;").arg(px));
        return l;
    };
    if (!s.data) {
        rows_->addWidget(new QLabel(s.msg.isEmpty() ? QStringLiteral("…") : s.msg));
        return;
    }
    if (s.blocked()) {
        rows_->addWidget(dim(s.copyText(QStringLiteral("ov3_push_blocked")), 13));
        return;
    }
    const bool on = s.enabled();
    auto* enable = new QCheckBox(s.copyText(QStringLiteral("ov3_push_enable")));
    enable->setObjectName(QStringLiteral("office-push-enabled"));
    enable->setStyleSheet(QStringLiteral("color:#FFE9B8;font-weight:800;"));
    // Set before the connection is made: otherwise filling in the stored value would count as an
    // edit and start another rebuild from within this one. The boxes below keep the same order.
    enable->setChecked(on);
    connect(enable, &QCheckBox::toggled, this, [this](bool v) { state_->setEnabled(v); });
    rows_->addWidget(enable);
    for (const QString& t : s.types()) {
        auto* box = new QCheckBox(s.copyText(QStringLiteral("ov3_push_t_") + t));
        box->setObjectName(QStringLiteral("office-push-type-") + t);
        box->setChecked(s.typeOn(t));
        // With the main switch off the boxes are greyed out but still show their stored values,
        // which stay in the document.
        box->setEnabled(on);
        connect(box, &QCheckBox::toggled, this, [this, t](bool v) { state_->setType(t, v); });
        rows_->addWidget(box);
        // The hint depends on the type's default, not on whether its box is ticked now.
        if (!s.defaultOn(t)) {
            QLabel* hint = dim(s.copyText(QStringLiteral("ov3_push_off_hint")), 11);
            hint->setContentsMargins(24, 0, 0, 0);
            rows_->addWidget(hint);
        }
    }
    auto* quiet = new QCheckBox(s.copyText(QStringLiteral("ov3_push_quiet")));
    quiet->setObjectName(QStringLiteral("office-push-quiet"));
    quiet->setChecked(s.quietOn());
    quiet->setEnabled(on);
    connect(quiet, &QCheckBox::toggled, this, [this](bool v) { state_->setQuiet(v); });
    rows_->addWidget(quiet);
    auto* hours = new QHBoxLayout;
    hours->setContentsMargins(24, 0, 0, 0);
    for (const char* key : {"from", "to"}) {
        const QString k = QString::fromLatin1(key);
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("office-push-") + k);
        // Hours are added in order from 0, so an item's index is its hour; setCurrentIndex and the
        // handler below rely on that.
        for (int h = 0; h < 24; ++h) combo->addItem(OfficePushState::hourLabel(h), h);
        combo->setCurrentIndex(s.hour(k));
        combo->setEnabled(on);
        // activated fires for a choice by the user and not for setCurrentIndex, so a shown
        // fallback hour is not written into the document by itself.
        connect(combo, &QComboBox::activated, this, [this, k](int index) { state_->setHour(k, index); });
        hours->addWidget(combo);
        if (k == u"from") hours->addWidget(new QLabel(QStringLiteral("  →  ")));
    }
    hours->addStretch(1);
    rows_->addLayout(hours);
    rows_->addWidget(dim(s.copyText(QStringLiteral("ov3_push_note")), 12));
    auto* saveRow = new QHBoxLayout;
    auto* save = new QPushButton(s.copyText(QStringLiteral("ov3_push_save")));
    save->setObjectName(QStringLiteral("office-push-save"));
    save->setStyleSheet(QStringLiteral("QPushButton{background:#FF9F43;color:#2A1A06;border:none;border-radius:8px;padding:6px 16px;font-weight:700;}"
                                       "QPushButton:disabled{background:#7a5a3a;}"));
    // Depends on busy alone and not on the main switch, so that turning notifications off can be
    // saved too.
    save->setEnabled(!s.busy);
    connect(save, &QPushButton::clicked, this, [this] { QCoro::connect(state_->save(), this, [] {}); });
    saveRow->addWidget(save);
    auto* msg = new QLabel(s.msg);
    msg->setStyleSheet(QStringLiteral("color:#9FE7B5;"));
    saveRow->addWidget(msg, 1);
    rows_->addLayout(saveRow);
}

}  // namespace quilta::office
