/*
 * Shows a question or a notice in a layer over the host window and suspends the calling coroutine
 * until it is answered or closed. Both entry points find the window, build the content, wrap it in
 * an Overlay, connect the buttons and the layer's finished signal to a Pending result, open the
 * layer, set the focus and wait. finished supplies the result when the layer closes without a
 * button press, so the caller does not stay suspended.
 */
#include "widgets/dialogs.h"

#include "core/text/i18n.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/overlay.h"
#include "widgets/text_block.h"
#include "widgets/ui_style.h"

#include <QCoroTask>

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta {

// ---- confirmDialog ----------------------------------------------------------------------------

QCoro::Task<bool> confirmDialog(QWidget* context, QString message, ConfirmOptions options) {
    QWidget* window = hostWindowFor(context);
    if (!window) co_return false;
    Pending<bool> result;

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("confirm-dialog-content"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(0);
    if (!options.title.isEmpty()) {
        auto* heading = new TextBlock(options.title, [] { return uiFont(16, 600); }, Tone::ink, 1.3);
        heading->setObjectName(QStringLiteral("confirm-title"));
        layout->addWidget(heading);
        layout->addSpacing(10);
    }
    layout->addWidget(new TextBlock(message, [] { return uiFont(14); }, Tone::ink, 1.43));
    layout->addSpacing(24);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    auto* cancel = new KButton(w(QStringLiteral("cancel")), KButton::Kind::Text);
    cancel->setObjectName(QStringLiteral("confirm-cancel"));
    auto* ok = new KButton(options.confirm.value_or(tr(QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("OK"))),
                           KButton::Kind::Filled);
    ok->setObjectName(QStringLiteral("confirm-ok"));
    // `danger` changes the button's colour here and the starting focus below; the answer itself is
    // handled the same way.
    ok->setColor(options.danger ? Tone::danger : Tone::accent);
    row->addWidget(cancel);
    row->addWidget(ok);
    layout->addLayout(row);

    DialogLayer::DialogOptions o;
    o.radius = uiTheme().dialog.radius;
    o.minWidth = uiTheme().dialog.minWidth;
    o.maxWidth = uiTheme().dialog.maxWidth;
    auto* layer = new DialogLayer(window, content, o);
    layer->setObjectName(QStringLiteral("confirm-dialog"));
    answerOkCancel(layer, ok, cancel, result);
    // The layer is opened before the focus is set. Qt::PopupFocusReason makes showsFocusRing true,
    // so the starting button is drawn with its ring.
    layer->open();
    // A destructive question starts on Cancel so a stray Return does not confirm it.
    (options.danger ? static_cast<QWidget*>(cancel) : ok)->setFocus(Qt::PopupFocusReason);
    const std::optional<bool> answer = co_await result;
    // An empty answer counts as Cancel.
    co_return answer.value_or(false);
}

// The lambdas hold copies of `result`, which have to share one state with the awaiting caller. A
// press on OK completes it with true before close(); finished then offers false, so the first
// value has to be the one that stays. With `layer` as context the connections end when it is
// destroyed.
void answerOkCancel(DialogLayer* layer, QAbstractButton* ok, QAbstractButton* cancel, Pending<bool> result) {
    QObject::connect(ok, &QAbstractButton::clicked, layer, [result, layer] {
        result.complete(true);
        layer->close();
    });
    QObject::connect(cancel, &QAbstractButton::clicked, layer, [result, layer] {
        result.complete(false);
        layer->close();
    });
    QObject::connect(layer, &Overlay::finished, layer, [result] { result.complete(false); });
}

// ---- showNoticeDialog -------------------------------------------------------------------------

bool noticeUsesDialog(double windowWidth) { return std::isnan(windowWidth) || windowWidth >= 600; }

namespace {

class PointIcon : public QWidget {
public:
    // The 20 px height leaves room for lowering the 18 px glyph: at a text factor of 1 it spans
    // 1.8 to 19.8.
    PointIcon(const QString& icon, QWidget* parent = nullptr) : QWidget(parent), icon_(icon) { setFixedSize(18, 20); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        // Lowered by 1 px to sit on the first line of the text beside it.
        paintIcon(p, QRectF(0, 1 + textFactor() * 0.8, 18, 18), icon_, Tone::slate500, 18);
    }

private:
    QString icon_;
};

// The notice body; Return, Enter and Escape act like its button.
class NoticeContent : public QWidget {
public:
    // Builds heading, intro, points, footer and button from top to bottom. The optional parts
    // bring their own spacing, so an empty intro or footer leaves no double gap. `sheet` affects
    // only the top margin and the button's width and place.
    NoticeContent(const NoticeBody& body, bool sheet) {
        setObjectName(QStringLiteral("loc-notice"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, sheet ? 20 : 24, 24, 20);
        layout->setSpacing(0);

        auto* heading = new QHBoxLayout;
        heading->setSpacing(12);
        // The heading's light blue circle with its glyph (the location target unless the notice
        // names another).
        const QString glyph = body.icon.isEmpty() ? QStringLiteral("my_location") : body.icon;
        auto* icon = new PaleIconBadge(glyph, 40, 22);
        icon->setObjectName(QStringLiteral("loc-notice-icon"));
        icon->setProperty("glyph", glyph);
        heading->addWidget(icon, 0, Qt::AlignVCenter);
        heading->addWidget(new TextBlock(body.title, [] { return uiFont(17, 600); }, Tone::ink, 1.3), 1, Qt::AlignVCenter);
        layout->addLayout(heading);

        if (!body.intro.isEmpty()) {
            layout->addSpacing(14);
            layout->addWidget(new TextBlock(body.intro, [] { return uiFont(14); }, Tone::ink, 1.45));
        }
        for (const NoticePoint& point : body.points) {
            layout->addSpacing(10);
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            row->addWidget(new PointIcon(point.icon), 0, Qt::AlignTop);
            row->addWidget(new TextBlock(point.text, [] { return uiFont(13.5); }, Tone::slate700, 1.45), 1);
            layout->addLayout(row);
        }
        if (!body.footer.isEmpty()) {
            layout->addSpacing(14);
            layout->addWidget(new TextBlock(body.footer, [] { return uiFont(12.5); }, Tone::slate500, 1.4));
        }
        layout->addSpacing(20);
        button_ = new KButton(body.okText, KButton::Kind::Filled);
        button_->setObjectName(QStringLiteral("loc-notice-ok"));
        // In a sheet the button fills the width; in a dialog it keeps its own size at the right.
        if (sheet) {
            button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            layout->addWidget(button_);
        } else {
            layout->addWidget(button_, 0, Qt::AlignRight);
        }
    }

    KButton* button() const { return button_; }

protected:
    // Receives the keys that the focused child passes on. A focused KButton takes Return and Enter
    // itself, so from there it is Escape that arrives. Going through click() keeps one path for
    // closing the notice.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
            button_->click();
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    KButton* button_;
};

}  // namespace

QCoro::Task<void> showNoticeDialog(QWidget* context, NoticeBody body) {
    QWidget* window = hostWindowFor(context);
    if (!window) co_return;
    Pending<bool> result;
    // Decided once from the width at opening; a later resize does not swap dialog and sheet.
    const bool dialog = noticeUsesDialog(window->width());
    auto* content = new NoticeContent(body, !dialog);
    Overlay* layer = nullptr;
    if (dialog) {
        DialogLayer::DialogOptions o;
        // The notice is meant to be left through its button, so the dialog is not dismissible.
        o.dismissible = false;
        o.radius = 16;
        o.margins = QMargins(24, 32, 24, 32);
        o.minWidth = 280;
        o.maxWidth = 520;
        layer = new DialogLayer(window, content, o);
    } else {
        layer = new BottomSheet(window, content, BottomSheet::SheetOptions{false, false});
    }
    layer->setObjectName(QStringLiteral("notice-layer"));
    QObject::connect(content->button(), &QAbstractButton::clicked, layer, [result, layer] {
        result.complete(true);
        layer->close();
    });
    // Wakes the caller if the layer finishes without a press. The value is not read afterwards, so
    // both paths complete with true.
    QObject::connect(layer, &Overlay::finished, layer, [result] { result.complete(true); });
    layer->open();
    // With the focus on the button, Return, Enter and Space work at once.
    content->button()->setFocus(Qt::PopupFocusReason);
    co_await result;
}

}  // namespace quilta
