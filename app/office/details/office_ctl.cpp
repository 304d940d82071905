/*
 * Builds the block of control buttons for an office task and runs the exchange behind each press.
 * The installed hook makes an environment from the view and builds the section from it; a click
 * starts a coroutine that posts a request and, for everything but "view", asks for a code and
 * posts a second, confirming message. The environment is copied into each exchange, and because
 * the view can vanish during a wait, it is checked again after a wait before the exchange goes on.
 * Failed calls are turned into the same kind of answer object as a refusal, so both reach the user
 * through one error text.
 */
#include "office/details/office_ctl.h"

#include "core/base/fire_and_forget.h"
#include "core/base/json_text.h"
#include "core/net/api_exception.h"
#include "office/details/office_details_hooks.h"
#include "office/overlay/ai_label_cache.h"
#include "office/view/office_view.h"
#include "widgets/toast.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta::office {

namespace {

// A row of buttons that wraps onto further lines, `gap` apart in both directions.
class OfficeCtlFlow : public QLayout {
public:
    OfficeCtlFlow(QWidget* parent, int gap) : QLayout(parent), gap_(gap) { setContentsMargins(0, 0, 0, 0); }
    // A layout owns its items, so they are deleted here; the buttons themselves belong to their
    // parent widget. takeAt returns null once the list is empty, which ends the loop.
    ~OfficeCtlFlow() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int i) const override { return i >= 0 && i < items_.size() ? items_.at(i) : nullptr; }
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the placement: it measures the wrapped height for this width without moving an
    // item.
    int heightForWidth(int w) const override { return place(QRect(0, 0, w, 0), false); }
    // The widest and the tallest single item set the minimum, so the row may shrink until each
    // line holds one button.
    QSize minimumSize() const override {
        QSize s;
        for (QLayoutItem* item : items_) s = s.expandedTo(item->minimumSize());
        return s;
    }
    QSize sizeHint() const override {
        int w = 0, h = 0;
        for (QLayoutItem* item : items_) {
            // The hint is for one unwrapped line, with the gap added only between items: widths 50
            // and 60 with a gap of 6 give 116.
            w += item->sizeHint().width() + (w ? gap_ : 0);
            h = std::max(h, item->sizeHint().height());
        }
        return {w, h};
    }
    void setGeometry(const QRect& r) override {
        QLayout::setGeometry(r);
        place(r, true);
    }

private:
    // Serves both measuring and real layout, so the reported height and the final positions cannot
    // drift apart. With width 100, gap 6 and items 40, 50 and 30 wide, all 20 high, the second
    // starts at 46 and ends at 96; the third would start at 102, so it wraps to y = 26 and the
    // result is 46.
    int place(const QRect& r, bool apply) const {
        int x = r.x(), y = r.y(), line = 0;
        for (QLayoutItem* item : items_) {
            const QSize s = item->sizeHint();
            // QRect::right() is x + width - 1, hence the + 1. The first test keeps an item wider
            // than the row on the line it starts, instead of leaving an empty line above it.
            if (x > r.x() && x + s.width() > r.right() + 1) {
                x = r.x();
                y += line + gap_;
                line = 0;
            }
            if (apply) item->setGeometry(QRect(QPoint(x, y), s));
            x += s.width() + gap_;
            line = std::max(line, s.height());
        }
        return y + line - r.y();
    }
    QList<QLayoutItem*> items_;
    int gap_;
};

QLabel* ctlLabel(const QString& text, double px, int weight, const char* colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(officeLabelFont(px, weight));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(QLatin1String(colour)));
    return l;
}

// A note line: grey, 12, 2 above.
QLabel* ctlLine(const QString& text, const QString& name, QWidget* parent) {
    QLabel* l = ctlLabel(text, 12, 400, "#A7A1BD", parent);
    l->setObjectName(name);
    l->setContentsMargins(0, 2, 0, 0);
    return l;
}

// Rethrows the stored exception to learn its type. An ApiException is judged by its status or its
// text and returns at once; anything else falls through to the general error text.
bool ctlRefused403(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.status() == 403 || e.text().contains(QLatin1String("403"));
    } catch (...) {
    }
    return officeErrorText(error).contains(QLatin1String("403"));
}

}  // namespace

OfficeCtlEnv OfficeCtlEnv::of(OfficeView* view) {
    OfficeCtlEnv env;
    // A null view gives a default environment without a source; the section then shows only the
    // view-only line, and a request ends at once.
    if (!view) return env;
    env.source = view->source();
    env.lang = view->scene().docLang();
    env.ctl = view->loader().queueControls();
    QPointer<OfficeView> guard(view);
    // The translator can be called after the view is gone. It then fills the {name} placeholders
    // in the key itself, so the caller still gets a text.
    env.tr = [guard](const QString& key, const QMap<QString, QString>& params) {
        if (!guard) {
            QString out = key;
            for (auto it = params.begin(); it != params.end(); ++it) out.replace(u'{' + it.key() + u'}', it.value());
            return out;
        }
        return guard->scene().tr(key, params);
    };
    env.view = view;
    return env;
}

QString OfficeCtlEnv::text(const QString& key, const QMap<QString, QString>& params) const {
    // An environment made without a view has no translator and falls back to the key in the same
    // way.
    if (tr) return this->tr(key, params);
    QString out = key;
    for (auto it = params.begin(); it != params.end(); ++it) out.replace(u'{' + it.key() + u'}', it.value());
    return out;
}

namespace officectl {

QStringList actionsFor(const QString& state) {
    if (state == u"queue") return {QStringLiteral("view"), QStringLiteral("priority"), QStringLiteral("skip"), QStringLiteral("pause"),
                                   QStringLiteral("defer")};
    if (state == u"paused") return {QStringLiteral("view"), QStringLiteral("resume")};
    // Any other state, "running" and an empty one included, offers viewing only.
    return {QStringLiteral("view")};
}

std::optional<int> argumentFor(const QString& action) {
    // Only "defer" carries a fixed argument; for the other actions the request has no "arg" field
    // at all.
    if (action == u"defer") return 30;
    return std::nullopt;
}

QString valueText(const QJsonValue& value) {
    // Whole numbers below 9e15 in decimal, other numbers with 15 digits; anything else but a text
    // or a boolean reads as an empty text.
    static const JsonTextRules rules{15, QString(), false};
    return jsonText(value, rules);
}

// A "slots" request has an empty task, and the field is still sent.
OrderedJsonObject requestBody(const QString& action, const QString& task, std::optional<int> arg) {
    OrderedJsonObject body;
    body.insert(QStringLiteral("op"), QStringLiteral("request"));
    body.insert(QStringLiteral("action"), action);
    body.insert(QStringLiteral("task"), task);
    if (arg) body.insert(QStringLiteral("arg"), *arg);
    return body;
}

OrderedJsonObject confirmBody(const QJsonValue& id, const QString& code) {
    OrderedJsonObject body;
    body.insert(QStringLiteral("op"), QStringLiteral("confirm"));
    // The id goes back exactly as it came in the first answer, whatever its JSON type.
    body.insert(QStringLiteral("id"), id);
    // The code is shown in two groups ("298 579"); a person types it as shown, so every kind of
    // space (a no-break or ideographic one pasted from elsewhere too) is left out of what is sent.
    QString typed;
    typed.reserve(code.size());
    for (const QChar c : code)
        if (!c.isSpace()) typed += c;
    body.insert(QStringLiteral("code"), typed);
    return body;
}

QString codeShown(const QString& code) {
    // Only a six-character code is split, "298579" into "298 579"; any other length, empty
    // included, is returned unchanged.
    if (code.size() != 6) return code;
    return code.left(3) + u' ' + code.right(3);
}

QJsonObject failureAnswer(const QString& failureText, bool confirmStep) {
    // A 403 is reported as "forbidden" only for the first request; at the confirm step every
    // failure reads as "http".
    const bool forbidden = !confirmStep && failureText.contains(QLatin1String("403"));
    return QJsonObject{{QStringLiteral("ok"), false},
                       {QStringLiteral("error"), forbidden ? QStringLiteral("forbidden") : QStringLiteral("http")}};
}

QString errText(const OfficeCtlEnv& env, const QJsonObject& answer) {
    const QJsonValue code = answer.value(QLatin1String("error"));
    // The error code becomes the end of a text key, so "forbidden" looks up ov3_ctl_err_forbidden.
    // A missing or null code counts as "http".
    const QString error = code.isUndefined() || code.isNull() ? QStringLiteral("http") : valueText(code);
    return env.text(QStringLiteral("ov3_ctl_err_") + error, {{QStringLiteral("min"), valueText(answer.value(QLatin1String("min")))},
                                                             {QStringLiteral("max"), valueText(answer.value(QLatin1String("max")))},
                                                             {QStringLiteral("s"), valueText(answer.value(QLatin1String("state")))}});
}

QString confirmLabel(const OfficeCtlEnv& env, const QString& action, std::optional<int> arg) {
    QString label = env.text(QStringLiteral("ov3_ctl_") + action);
    // Only "slots" shows its argument, for example the action's text followed by " → 4".
    if (action == u"slots") label += QStringLiteral(" → ") + (arg ? QString::number(*arg) : QString());
    return label;
}

}  // namespace officectl

QWidget* officeCtlSection(const OfficeCtlEnv& env, const QJsonObject& task, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("office-ctl"));
    auto* lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 10, 0, 0);
    lay->setSpacing(0);
    QString title = env.text(QStringLiteral("ov3_ctl_title"));
    if (env.dry()) title += QStringLiteral(" · ") + env.text(QStringLiteral("ov3_ctl_dry"));
    QLabel* head = ctlLabel(title, 12.5, 800, "#FFCF5A", box);
    head->setObjectName(QStringLiteral("office-ctl-title"));
    head->setContentsMargins(0, 0, 0, 4);
    lay->addWidget(head);
    const QString name = officectl::valueText(task.value(QLatin1String("name")));
    // Without permission, a source or a task name the section ends here with a single note and no
    // buttons. The name is needed because the requests identify the task by it.
    if (!env.can() || !env.source || name.isEmpty()) {
        lay->addWidget(ctlLine(QStringLiteral("👁 ") + env.text(QStringLiteral("ov3_ctl_viewonly")), QStringLiteral("office-ctl-viewonly"), box));
        return box;
    }
    const QString state = officectl::valueText(task.value(QLatin1String("state")));
    auto* row = new QWidget(box);
    row->setObjectName(QStringLiteral("office-ctl-buttons"));
    auto* flow = new OfficeCtlFlow(row, 6);
    const auto addButton = [&](const QString& action, const QString& label, const QString& taskName, std::optional<int> arg) {
        auto* b = new QPushButton(label, row);
        b->setObjectName(QStringLiteral("office-ctl-") + action);
        b->setFont(officeLabelFont(12, 600));
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton{color:white;background:transparent;border:1px solid rgba(255,255,255,85);"
                                        "border-radius:6px;padding:4px 10px;}QPushButton:hover{background:rgba(255,255,255,20);}"));
        // The click comes long after this function has returned, so everything is captured by
        // value. The button is the context object, so the connection ends with it, while an
        // exchange already started keeps its own copies.
        QObject::connect(b, &QPushButton::clicked, b, [env, action, taskName, arg] {
            // Each press runs an exchange of its own.
            fireAndForget(officeCtlRequest(env, action, taskName, arg));
        });
        flow->addWidget(b);
    };
    for (const QString& action : officectl::actionsFor(state))
        addButton(action, env.text(QStringLiteral("ov3_ctl_") + action), name, officectl::argumentFor(action));
    // This button is added in every state and belongs to no task. It passes an empty name and no
    // argument, which makes the request ask for the number first.
    addButton(QStringLiteral("slots"), env.text(QStringLiteral("ov3_ctl_slots")) + QStringLiteral(" (1–6)"), QString(), std::nullopt);
    lay->addWidget(row);
    if (state == u"running") lay->addWidget(ctlLine(env.text(QStringLiteral("ov3_ctl_running_note")), QStringLiteral("office-ctl-running"), box));
    lay->addWidget(ctlLine(env.text(QStringLiteral("ov3_ctl_note")), QStringLiteral("office-ctl-note"), box));
    return box;
}

void officeCtlMsg(const OfficeCtlEnv& env, const QString& text) {
    // An answer that arrives after the view is gone is dropped silently.
    if (!env.alive()) return;
    toast(text);
}

// The parameters are taken by value because the coroutine outlives the click that started it;
// references would dangle after the first wait.
QCoro::Task<void> officeCtlRequest(OfficeCtlEnv env, QString action, QString task, std::optional<int> arg) {
    if (!env.source) co_return;
    const bool pickFirst = action == QLatin1String("slots") && !arg;
    if (pickFirst) {
        const QString pickTitle = env.text(QString::fromLatin1("ov3_ctl_slots_label"));
        const QPointer<QWidget> context = env.view;
        const std::optional<int> picked = co_await officeCtlPickSlots(context, pickTitle);
        // Leaving the picker without a choice ends the exchange before anything is posted.
        if (!picked) co_return;
        arg = picked;
    }
    if (!env.alive()) co_return;
    const QString call = QString::fromLatin1("ctl");
    const OrderedJsonObject body = officectl::requestBody(action, task, arg);
    QJsonObject answer;
    try {
        answer = co_await env.source->postOrdered(call, env.lang, body);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // The failure is reduced to a short text that failureAnswer maps to "forbidden" or "http",
        // so the check of "ok" below handles a thrown error like a refusal.
        const QString failure = ctlRefused403(error) ? QString::fromLatin1("403 forbidden") : QString::fromLatin1("http");
        answer = officectl::failureAnswer(failure, false);
    }
    if (!env.alive()) co_return;
    // Only a JSON true passes; a missing field, the number 1 or the text "true" is treated as a
    // refusal.
    if (answer.value(QLatin1String("ok")) != QJsonValue(true)) {
        officeCtlMsg(env, officectl::errText(env, answer));
        co_return;
    }
    const QPointer<QWidget> context = env.view;
    const QString closeText = env.text(QString::fromLatin1("close"));
    // Viewing is complete after the first answer, so it shows the lines and never reaches the
    // confirm step.
    if (action == QLatin1String("view")) {
        QStringList lines;
        for (const QJsonValue& v : answer.value(QLatin1String("lines")).toArray()) lines << officectl::valueText(v);
        QString text = lines.join(u'\n');
        if (text.isEmpty()) text = env.text(QString::fromLatin1("ov3_ctl_view_empty"));
        const QString viewTitle = env.text(QString::fromLatin1("ov3_ctl_view")) + QString::fromUtf8(" · ") + task;
        co_await officeCtlShowLines(context, viewTitle, text, closeText);
        co_return;
    }
    OfficeCtlConfirmTexts texts;
    texts.title = env.text(QString::fromLatin1("ov3_ctl_confirm_t"));
    const QString label = officectl::confirmLabel(env, action, arg);
    const QMap<QString, QString> params{{QString::fromLatin1("a"), label},
                                        {QString::fromLatin1("t"), task.isEmpty() ? env.text(QString::fromLatin1("ov3_ctl_system")) : task}};
    texts.question = env.text(QString::fromLatin1("ov3_ctl_confirm_q"), params);
    // The dry flag comes from this answer, not from the environment that built the section title.
    texts.dry = answer.value(QLatin1String("dry")) == QJsonValue(true);
    texts.dryText = env.text(QString::fromLatin1("ov3_ctl_dry_text"));
    texts.code = officectl::valueText(answer.value(QLatin1String("code")));
    texts.fieldLabel = env.text(QString::fromLatin1("ov3_ctl_type_code"));
    texts.closeText = closeText;
    texts.confirmText = env.text(QString::fromLatin1("ov3_ctl_confirm"));
    const std::optional<QString> typed = co_await officeCtlConfirm(context, texts);
    // A dismissed dialog posts nothing further, so the request stays unconfirmed.
    if (!typed || !env.alive()) co_return;
    // The id from the first answer ties the typed code to that request, so the answer must be kept
    // until here.
    const OrderedJsonObject confirm = officectl::confirmBody(answer.value(QLatin1String("id")), *typed);
    QJsonObject done;
    try {
        done = co_await env.source->postOrdered(call, env.lang, confirm);
    } catch (...) {
        done = officectl::failureAnswer(QString::fromLatin1("http"), true);
    }
    if (!env.alive()) co_return;
    if (done.value(QLatin1String("ok")) == QJsonValue(true)) {
        // The final state picks the message: "dry_run" gives the dry text, any other state with a
        // true "ok" the queued one.
        const bool dryRun = done.value(QLatin1String("state")) == QJsonValue(QString::fromLatin1("dry_run"));
        officeCtlMsg(env, env.text(dryRun ? QString::fromLatin1("ov3_ctl_done_dry") : QString::fromLatin1("ov3_ctl_done_queued")));
    } else {
        officeCtlMsg(env, officectl::errText(env, done));
    }
}

void installOfficeCtlSection() {
    OfficeDetailsHooks::ControlSection& hook = OfficeDetailsHooks::controlSection();
    // wireOfficeDialogs calls this for every view it wires, but the hook is set only once. That is
    // enough, because the hook gets the view as an argument and builds a fresh environment per
    // call.
    if (hook) return;
    hook = [](OfficeView* view, const QJsonObject& task, QWidget* parent) -> QWidget* {
        return officeCtlSection(OfficeCtlEnv::of(view), task, parent);
    };
}

}  // namespace quilta::office
