/*
 * Shows the location prompts as widgets: a waiting bar, a question and a company notice.
 * WidgetLocationPrompts adapts the QObject contexts of the LocationPrompts interface to widgets
 * and windows, then hands over to the two coroutines below it. installLocationPrompts() registers
 * one instance, which holds the current waiting bar, so one bar at most is shown through it at a
 * time. The question and the notice suspend their caller until the user has answered, while the
 * event loop goes on running.
 */
#include "widgets/location/location_dialogs.h"

#include "core/location/connection_location.h"
#include "core/location/location_prompts.h"
#include "core/text/i18n.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/overlay.h"
#include "widgets/text_block.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QCoroTask>

#include <QtGui/QPainter>
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// A lasting dark bar at the window's bottom with a spinner and a text: what is being waited for.
class LocationWaitingBar : public QFrame {
public:
    LocationWaitingBar(const QString& text, QWidget* window) : QFrame(window) {
        setObjectName(QStringLiteral("location-waiting"));
        setAttribute(Qt::WA_StyledBackground);
        // The id selector limits the background and the rounded corners to the bar, so the label
        // and spinner do not inherit them.
        setStyleSheet(QStringLiteral("#location-waiting { background: #323232; border-radius: 8px; }"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        row->addWidget(new Spinner(16, Qt::white, this), 0, Qt::AlignVCenter);
        label_ = new QLabel(text, this);
        label_->setObjectName(QStringLiteral("location-waiting-text"));
        label_->setWordWrap(true);
        label_->setFont(uiFont(14));
        label_->setStyleSheet(QStringLiteral("color: white;"));
        row->addWidget(label_, 1);
        setAccessibleName(text);
        // The bar is in no layout of the window, so it has to watch the window's resizes and place
        // itself again.
        window->installEventFilter(this);
        place();
        show();
        raise();
    }
    QString text() const { return label_->text(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The event is only observed: the base class result is returned, so the window still
        // handles its own resize.
        if (watched == parentWidget() && event->type() == QEvent::Resize) place();
        return QFrame::eventFilter(watched, event);
    }

private:
    // Centres the bar 16 px above the bottom edge, at most 560 px wide and with at least 12 px
    // free on each side. In a window of 1000 by 700 a bar 48 px high lands at x 220, y 636; a
    // window 400 px wide gives a bar of 376 px.
    void place() {
        QWidget* window = parentWidget();
        if (!window) return;
        const int w = std::min(window->width() - 24, 560);
        // The wrapped label makes the height depend on the width. heightForWidth() gives -1 when
        // there is no such dependence, and then the size hint is used.
        const int h = std::max(48, heightForWidth(w) > 0 ? heightForWidth(w) : sizeHint().height());
        setGeometry((window->width() - w) / 2, window->height() - h - 16, w, h);
    }
    QLabel* label_;
};

class WidgetLocationPrompts final : public LocationPrompts {
public:
    // Replaces a bar already shown, even one in another window. A context that is null or not a
    // widget falls back to the navigator's window; with no window at all nothing is shown, and
    // hideWaiting() may still be called.
    void showWaiting(QObject* context, const QString& text) override {
        hideWaiting();
        auto* widget = qobject_cast<QWidget*>(context);
        QWidget* window = widget ? widget->window() : navigatorKey().window();
        if (!window) window = navigatorKey().window();
        if (window) waiting_ = new LocationWaitingBar(text, window);
    }
    void hideWaiting() override {
        if (waiting_) {
            // Hiding takes effect at once, while deleteLater() frees the bar only when control is
            // back in the event loop.
            waiting_->hide();
            waiting_->deleteLater();
        }
        waiting_ = nullptr;
    }
    // A null context, or one that is not a widget, counts as not shown, since qobject_cast gives
    // null for both.
    bool isShown(QObject* context) override {
        auto* widget = qobject_cast<QWidget*>(context);
        return widget && widget->isVisible();
    }
    // The strings are taken by value so that the coroutine keeps its own copies while it is
    // suspended; references could outlive the caller's strings.
    QCoro::Task<bool> ask(QObject* context, QString title, QString message, QString confirmLabel, QString icon) override {
        co_return co_await askLocation(qobject_cast<QWidget*>(context), title, message, confirmLabel, icon);
    }
    void toast(const QString& text) override { quilta::toast(text); }
    bool canShowNotice() override { return navigatorKey().window() != nullptr; }
    QCoro::Task<void> showConnectionNotice(int intervalMin, int retentionDays) override {
        co_await showConnectionLocationNotice(navigatorKey().window(), intervalMin, retentionDays);
    }

private:
    // The bar is a child of the window and is destroyed with it. QPointer then turns null, so
    // hideWaiting() does not touch a deleted widget.
    QPointer<QWidget> waiting_;
};

}  // namespace

// The two numbers are built into all three language versions of a text before tr() picks one: 30
// and 90 give "every 30 min" and "after 90 days". A change of wording or of a number's place must
// therefore be made in each language.
QCoro::Task<void> showConnectionLocationNotice(QWidget* context, int intervalMin, int retentionDays) {
    const QString n = QString::number(intervalMin);
    const QString d = QString::number(retentionDays);
    const QString system = systemLocationName();
    NoticeBody body;
    body.title = tr("Localização de conexão", "接続位置の記録", "Connection location");
    body.intro = tr("Política da empresa: neste QUILTA para Linux, o local de onde você se conecta é registrado automaticamente.",
                    "会社のポリシーにより、Linux 版 QUILTA では接続した場所を自動で記録します。",
                    "Company policy: in this QUILTA for Linux, the place you connect from is recorded automatically.");
    body.points = {
        {QStringLiteral("schedule"),
         tr(QStringLiteral("Quando: ao entrar e a cada ") + n + QStringLiteral(" min com o app aberto. Não é rastreamento em tempo real."),
            QStringLiteral("いつ：ログイン時と、開いている間 ") + n + QStringLiteral(" 分ごと。リアルタイムの追跡ではありません。"),
            QStringLiteral("When: at sign-in and every ") + n + QStringLiteral(" min while the app is open. Not real-time tracking."))},
        {QStringLiteral("place"),
         tr(QStringLiteral("O quê: posição do aparelho (") + system +
                QStringLiteral(" — precisão em metros e cidade), horário e aparelho. Sem permissão de localização, só o IP da conexão."),
            QStringLiteral("内容：端末の位置（") + system +
                QStringLiteral("・精度〔m〕・市区町村）、時刻、端末。位置情報が許可されていない場合は接続元の IP だけ。"),
            QStringLiteral("What: device position (") + system +
                QStringLiteral(" — accuracy in metres and city), time and device. Without location permission, only the connection IP."))},
        {QStringLiteral("visibility"),
         tr("Quem vê: você e os administradores da empresa com permissão de ver a localização da equipe (DORVEX).",
            "閲覧：あなたと、チームの位置情報を見る権限を持つ会社の管理者（DORVEX）。",
            "Who sees it: you and company admins with permission to see the team location (DORVEX).")},
        {QStringLiteral("auto_delete"),
         tr(QStringLiteral("Por quanto tempo: apagado sozinho depois de ") + d + QStringLiteral(" dias."),
            QStringLiteral("保存期間：") + d + QStringLiteral(" 日後に自動で削除。"),
            QStringLiteral("How long: deleted automatically after ") + d + QStringLiteral(" days."))},
    };
    body.footer = tr("Depois de clicar em Entendi, o sistema pode perguntar se o QUILTA pode usar a sua localização.",
                     "「了解しました」を押すと、システムが位置情報の使用を確認することがあります。",
                     "After you click Got it, the system may ask whether QUILTA may use your location.");
    body.okText = tr("Entendi", "了解しました", "Got it");
    // body is a local of the coroutine, so it stays alive in its frame until the dialog has
    // completed.
    co_await showNoticeDialog(context, body);
}

// Builds the content once, puts it in a dialog or a bottom sheet, and waits for the first of three
// events: confirm, decline or the layer finishing. Without a host window the answer is false and
// nothing is built.
QCoro::Task<bool> askLocation(QWidget* context, QString title, QString message, QString confirmLabel, QString icon) {
    QWidget* window = hostWindowFor(context);
    if (!window) co_return false;
    Pending<bool> result;
    // The form is chosen from the width at opening and kept for this question, even if the window
    // is resized meanwhile.
    const bool dialog = noticeUsesDialog(window->width());

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("loc-ask-content"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, dialog ? 24 : 20, 24, 20);
    layout->setSpacing(0);
    layout->addWidget(new PaleIconBadge(icon, 44, 24), 0, Qt::AlignLeft);
    layout->addSpacing(14);
    layout->addWidget(new TextBlock(title, [] { return uiFont(17, 600); }, Tone::ink, 1.3));
    layout->addSpacing(10);
    layout->addWidget(new TextBlock(message, [] { return uiFont(14); }, Tone::slate700, 1.45));
    layout->addSpacing(22);
    auto* later = new KButton(tr("Agora não", "今はしない", "Not now"), KButton::Kind::Text);
    later->setObjectName(QStringLiteral("loc-ask-later"));
    auto* ok = new KButton(confirmLabel, KButton::Kind::Filled);
    ok->setObjectName(QStringLiteral("loc-ask-ok"));
    // In a dialog the buttons share a right-aligned row with the confirming one last; in a sheet
    // they fill the width and the confirming one comes first.
    if (dialog) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addStretch(1);
        row->addWidget(later);
        row->addWidget(ok);
        layout->addLayout(row);
    } else {
        ok->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        later->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(ok);
        layout->addSpacing(6);
        layout->addWidget(later);
    }

    Overlay* layer = nullptr;
    if (dialog) {
        DialogLayer::DialogOptions o;
        o.radius = 16;
        o.minWidth = 280;
        o.maxWidth = 440;
        layer = new DialogLayer(window, content, o);
    } else {
        layer = new BottomSheet(window, content, BottomSheet::SheetOptions{true, true});
    }
    layer->setObjectName(QStringLiteral("loc-ask"));
    // The answer is given before close(), because a finished layer answers false through the
    // handler below and the first answer has to be the one that counts. With layer as the context,
    // the handler cannot run after the layer is destroyed, so its captured pointer stays valid.
    QObject::connect(ok, &QAbstractButton::clicked, layer, [result, layer] {
        result.complete(true);
        layer->close();
    });
    QObject::connect(later, &QAbstractButton::clicked, layer, [result, layer] {
        result.complete(false);
        layer->close();
    });
    // Covers each way of closing that bypasses the two buttons; without it the awaiting coroutine
    // would never resume.
    QObject::connect(layer, &Overlay::finished, layer, [result] { result.complete(false); });
    layer->open();
    ok->setFocus(Qt::PopupFocusReason);
    const std::optional<bool> answer = co_await result;
    // A wait that ends without a value counts as a refusal.
    co_return answer.value_or(false);
}

void installLocationPrompts() { LocationPrompts::install(std::make_shared<WidgetLocationPrompts>()); }

}  // namespace quilta
