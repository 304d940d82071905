/*
 * Works out which ways of deleting a group of messages can be offered, asks the user, and draws
 * the controls of selection mode. forMessages turns the messages into a plan of texts and button
 * ids, buildDeleteDialogContent turns the plan into widgets, and showDeleteMessagesDialog puts
 * them in a layer and suspends until there is an answer. No message is deleted here: the chosen id
 * goes back to the caller. SelectionHeader likewise only shows the state it is given and reports
 * clicks as signals.
 */
#include "screens/chat/actions/delete_messages.h"

#include "chat/engine/message_delete.h"
#include "core/text/i18n.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/overlay.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <QCoroTask>

#include <algorithm>

namespace quilta {

// ---- the plan ----

namespace {
// All conditions must hold: the policy offers it, the message is the user's own, has a server id,
// is not yet deleted and is still before its deadline. The comparison is strict, so at the very
// moment of deleteAllUntil it is already too late.
bool allowsDeleteForEveryone(const Message& m, qint64 serverNow) {
    return MessageDeletePolicy::forEveryone() && m.isMine() && m.id() >= 1 && !m.isDeleted() &&
           serverNow < m.deleteAllUntil();
}
}  // namespace

// Messages that cannot be deleted drop out first, and the title's count, the explanation and the
// buttons then depend only on those that remain.
DeleteDialogPlan DeleteDialogPlan::forMessages(const QList<Message>& messages) {
    DeleteDialogPlan plan;
    for (const Message& m : messages)
        if (MessageDeletePolicy::canDelete(m)) plan.deletable.append(m);
    // Must come before the checks below: std::all_of is true for an empty list and would offer
    // deleting for everyone. The plan returned here has no title and no buttons.
    if (plan.deletable.isEmpty()) return plan;
    // The time is read once, so that every message is judged against the same moment and none can
    // expire between two checks.
    const qint64 now = MessageDeletePolicy::serverNow();
    plan.allForEveryone = std::all_of(plan.deletable.cbegin(), plan.deletable.cend(),
                                      [now](const Message& m) { return allowsDeleteForEveryone(m, now); });
    // True when at least one of the user's own messages, not counting deleted ones, keeps the
    // whole group from being deleted for everyone.
    const bool ownOutOfWindow =
        !plan.allForEveryone && std::any_of(plan.deletable.cbegin(), plan.deletable.cend(), [now](const Message& m) {
            return m.isMine() && !m.isDeleted() && !allowsDeleteForEveryone(m, now);
        });
    const bool someoneElse =
        std::any_of(plan.deletable.cbegin(), plan.deletable.cend(), [](const Message& m) { return !m.isMine(); });
    const int n = int(plan.deletable.size());
    if (n == 1) {
        plan.title = quilta::tr("Apagar mensagem?", "メッセージを削除しますか？", "Delete message?");
    } else {
        const QString count = QString::number(n);
        plan.title = quilta::tr(QStringLiteral("Apagar ") + count + QStringLiteral(" mensagens?"),
                                count + QStringLiteral("件のメッセージを削除しますか？"),
                                QStringLiteral("Delete ") + count + QStringLiteral(" messages?"));
    }
    // The first case that fits decides the text. With one own message past its deadline and one
    // from somebody else, both later cases apply and the time limit is explained; with an own
    // message still in time and one from somebody else, the text says it disappears only for the
    // user.
    if (plan.allForEveryone) {
        plan.explanation = quilta::tr(
            "\"Apagar para todos\" troca a mensagem por \"Esta mensagem foi apagada\" para todos da conversa. Anexos são apagados.",
            "「全員から削除」を選ぶと、会話の全員に「このメッセージは削除されました」と表示されます。添付ファイルも削除されます。",
            "\"Delete for everyone\" replaces the message with \"This message was deleted\" for everyone in the chat. "
            "Attachments are deleted.");
    } else if (ownOutOfWindow && MessageDeletePolicy::forEveryone()) {
        const QString m = QString::number(MessageDeletePolicy::forEveryoneMinutes());
        plan.explanation = quilta::tr(
            QStringLiteral("Apagar para todos só vale para mensagens suas enviadas há menos de ") + m + QStringLiteral(" min."),
            QStringLiteral("全員から削除できるのは、送信から") + m + QStringLiteral("分以内の自分のメッセージだけです。"),
            QStringLiteral("Delete for everyone only works for your own messages sent less than ") + m + QStringLiteral(" min ago."));
    } else if (someoneElse) {
        plan.explanation = quilta::tr("Só some para você. As outras pessoas continuam vendo.",
                                      "自分の画面からだけ消えます。他の人には表示されたままです。",
                                      "It disappears only for you. Others still see it.");
    }
    // These ids drive the rest of the dialog: the label, the object name, the colour and the
    // answer all come from them, and the order here is the order on screen.
    if (plan.allForEveryone) plan.buttons.append(QStringLiteral("all"));
    plan.buttons.append(QStringLiteral("me"));
    plan.buttons.append(QStringLiteral("cancel"));
    return plan;
}

// ---- the dialog ----

namespace {

class DeleteDialogBadge : public QWidget {
public:
    explicit DeleteDialogBadge(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(36, 36); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Tone::dangerTint);
        p.drawEllipse(rect());
        // Insetting the 36 px circle by 8 on each side leaves a 20 px box, the size of the icon.
        paintIcon(p, QRectF(rect()).adjusted(8, 8, -8, -8), QStringLiteral("delete_outline"), Tone::danger, 20);
    }
};

// Any id other than "all" and "me" gets the cancel label.
QString deleteButtonLabel(const QString& id) {
    if (id == QLatin1String("all")) return quilta::tr("Apagar para todos", "全員から削除", "Delete for everyone");
    if (id == QLatin1String("me")) return quilta::tr("Apagar para mim", "自分だけ削除", "Delete for me");
    return quilta::tr("Cancelar", "キャンセル", "Cancel");
}

// Calls done with the id of the clicked button, or with no value for cancel. The widget is created
// without a parent; the caller passes it on to the dialog layer.
QWidget* buildDeleteDialogContent(const DeleteDialogPlan& plan, const std::function<void(std::optional<QString>)>& done) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("delete-dialog"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(24, 22, 24, 14);
    col->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new DeleteDialogBadge(content));
    auto* title = new QLabel(plan.title, content);
    title->setObjectName(QStringLiteral("delete-title"));
    title->setFont(uiFont(16, 700));
    title->setWordWrap(true);
    top->addWidget(title, 1);
    col->addLayout(top);
    auto* explanation = new QLabel(plan.explanation, content);
    explanation->setObjectName(QStringLiteral("delete-explanation"));
    explanation->setFont(uiFont(13));
    explanation->setWordWrap(true);
    explanation->setMaximumWidth(380);
    explanation->setMinimumWidth(plan.explanation.isEmpty() ? 380 : 0);
    explanation->setStyleSheet(QStringLiteral("color: #475569;"));
    explanation->setVisible(!plan.explanation.isEmpty());
    // A hidden label takes no part in the layout, so without an explanation a spacer of no height
    // holds the column at 380 px.
    if (plan.explanation.isEmpty()) {
        auto* spacer = new QWidget(content);
        spacer->setFixedSize(380, 0);
        col->addWidget(spacer);
    }
    col->addWidget(explanation);
    for (const QString& id : plan.buttons) {
        auto* b = new KButton(deleteButtonLabel(id), KButton::Kind::Text, content);
        b->setObjectName(QStringLiteral("delete-") + id);
        b->setColor(id == QLatin1String("cancel") ? Tone::slate500 : Tone::danger);
        if (id == QLatin1String("all")) b->setFont(uiFont(14, 700));
        auto* row = new QHBoxLayout;
        // The stretch takes up the free width and pushes the button to the right edge.
        row->addStretch(1);
        row->addWidget(b);
        col->addLayout(row);
        // Cancel becomes an empty value, the same answer as closing the dialog without a choice.
        const std::optional<QString> value = id == QLatin1String("cancel") ? std::nullopt : std::optional<QString>(id);
        // done and value are captured by copy because the click comes after this function has
        // returned. With content as the context object, the connection ends when content is
        // destroyed.
        QObject::connect(b, &QAbstractButton::clicked, content, [done, value] { done(value); });
    }
    return content;
}

}  // namespace

// The messages are taken by value: the coroutine keeps its own copy in its frame, where a
// reference could outlive the caller's list.
QCoro::Task<std::optional<QString>> showDeleteMessagesDialog(QWidget* context, QList<Message> messages) {
    const DeleteDialogPlan plan = DeleteDialogPlan::forMessages(messages);
    if (plan.deletable.isEmpty()) co_return std::nullopt;
    QWidget* window = hostWindowFor(context);
    if (!window) co_return std::nullopt;
    Pending<QString> result;
    DialogLayer::DialogOptions o;
    o.radius = uiTheme().dialog.radius;
    o.minWidth = 300;
    o.maxWidth = 440;
    // The layer needs the finished content, and the content's callback needs the layer. The
    // pointer is therefore declared first, captured by reference and filled in once the layer
    // exists.
    DialogLayer* layer = nullptr;
    QWidget* content = buildDeleteDialogContent(plan, [result, &layer](std::optional<QString> v) {
        // The answer is stored before the layer closes, because the finished handler below
        // completes the same result with no value. In the other order a choice could count as a
        // dismissal.
        result.complete(std::move(v));
        if (layer) layer->close();
    });
    layer = new DialogLayer(window, content, o);
    layer->setObjectName(QString::fromLatin1("delete-dialog-layer"));
    // Covers a layer that finishes without a button click; otherwise the co_await below would have
    // nothing to wake it.
    QObject::connect(layer, &Overlay::finished, layer, [result] { result.complete(std::nullopt); });
    layer->open();
    // Deleting is never what Return does by itself: the keyboard starts on Cancel.
    if (auto* cancel = content->findChild<QWidget*>(QStringLiteral("delete-cancel"))) cancel->setFocus(Qt::PopupFocusReason);
    const std::optional<QString> answer = co_await result;
    co_return answer;
}

// ---- selection header ----

QString selectionCountText(int count) {
    if (count == 1) return quilta::tr("1 selecionada", "1件選択", "1 selected");
    const QString n = QString::number(count);
    return quilta::tr(n + QStringLiteral(" selecionadas"), n + QStringLiteral("件選択"), n + QStringLiteral(" selected"));
}

namespace {
QToolButton* selectionButton(QWidget* parent, const QString& key, const QString& icon, const QString& tip, const QColor& color) {
    auto* b = new QToolButton(parent);
    b->setObjectName(key);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setIcon(makeIcon(icon, 20, color));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(40, 40);
    b->setCursor(Qt::PointingHandCursor);
    // The radius of 20 is half the 40 px button size, so the hover and pressed backgrounds are
    // circles.
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 20px; } "
                                    "QToolButton:hover { background: rgba(13,110,253,0.10); } "
                                    "QToolButton:pressed { background: rgba(13,110,253,0.20); }"));
    return b;
}
}  // namespace

SelectionHeader::SelectionHeader(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("selection-header"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    // The one pixel at the bottom keeps the buttons clear of the line that paintEvent draws there.
    row->setContentsMargins(8, 0, 12, 1);
    row->setSpacing(4);
    close_ = selectionButton(this, QStringLiteral("selection-close"), QStringLiteral("close"),
                             quilta::tr("Cancelar seleção", "選択を解除", "Cancel selection"), Tone::accent);
    countLabel_ = new QLabel(this);
    countLabel_->setObjectName(QStringLiteral("selection-count"));
    countLabel_->setFont(uiFont(15, 700));
    countLabel_->setStyleSheet(QStringLiteral("color: #0A58CA;"));
    copy_ = selectionButton(this, QStringLiteral("selection-copy"), QStringLiteral("content_copy"),
                            quilta::tr("Copiar", "コピー", "Copy"), Tone::accent);
    delete_ = selectionButton(this, QStringLiteral("selection-delete"), QStringLiteral("delete_outline"),
                              quilta::tr("Apagar", "削除", "Delete"), Tone::danger);
    row->addWidget(close_);
    // The count label takes all the spare width, which keeps copy and delete at the right edge.
    row->addWidget(countLabel_, 1);
    row->addWidget(copy_);
    row->addWidget(delete_);
    connect(close_, &QToolButton::clicked, this, &SelectionHeader::closeRequested);
    // Copy and delete test the stored state again before emitting, so the rule does not rest on
    // how the buttons look: no copy request without canCopy_, no delete request with a count below
    // 1.
    connect(copy_, &QToolButton::clicked, this, [this] {
        if (canCopy_) emit copyRequested();
    });
    connect(delete_, &QToolButton::clicked, this, [this] {
        if (count_ >= 1) emit deleteRequested();
    });
    // Has to come after the label and buttons are created, since setState uses them.
    setState(0, false);
}

void SelectionHeader::setState(int count, bool canCopy) {
    count_ = count;
    canCopy_ = canCopy;
    countLabel_->setText(selectionCountText(count));
    copy_->setVisible(canCopy);
    // without anything selected the delete button is drawn light grey and does nothing
    delete_->setIcon(makeIcon(QStringLiteral("delete_outline"), 20, count >= 1 ? Tone::danger : Tone::slate300));
    delete_->setEnabled(count >= 1);
}

QSize SelectionHeader::sizeHint() const { return {320, kHeight}; }

void SelectionHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Tone::accentTint);
    p.fillRect(QRect(0, height() - 1, width(), 1), Tone::accentBorder);
}

// ---- select dot ----

void paintSelectDot(QPainter& p, const QRectF& box, bool selected) {
    // The painter belongs to the caller, who may go on drawing with it, so its pen, brush and
    // render hints are put back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(Tone::accent);
        p.drawEllipse(box);
        paintIcon(p, box, QStringLiteral("check"), Qt::white, 14);
    } else {
        p.setPen(QPen(Tone::slate300, 2));
        p.setBrush(Qt::white);
        // A 2 px pen reaches 1 px to either side of the outline. Shrinking the box by 1 keeps the
        // ring inside it: in a 22 px box the outline is 20 px wide and the ring's outer edge 22,
        // the same as the filled mark.
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
    }
    p.restore();
}

SelectDot::SelectDot(bool selected, QWidget* parent) : QWidget(parent), selected_(selected) { setFixedSize(22, 22); }

void SelectDot::setSelected(bool selected) {
    // An unchanged value returns early and saves a repaint.
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

void SelectDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintSelectDot(p, QRectF(rect()), selected_);
}

}  // namespace quilta
