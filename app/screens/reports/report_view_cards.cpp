// The cards of a report's page (see report_view_screen.h).
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/text/i18n.h"
#include "core/text/theme.h"
#include "screens/reports/report_view_screen.h"
#include "widgets/avatar.h"
#include "widgets/business/gy_pieces.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/net_image.h"
#include "widgets/ui_style.h"
#include "widgets/wrap_layout.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

const QColor kRvSlate{0x64, 0x74, 0x8B};
const QColor kRvInk{0x0F, 0x17, 0x2A};
const QColor kRvOrange{0xF9, 0x73, 0x16};
const QColor kRvViolet{0x7C, 0x3A, 0xED};
const QColor kRvBlue{0x0A, 0x58, 0xCA};

QString rvStr(const QJsonObject& o, const char* key) { return asStr(o.value(QLatin1String(key))); }

QLabel* rvText(const QString& text, double px, int weight, const QColor& color, bool selectable = false) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(uiFont(px, weight));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    if (selectable) l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// A white card with rounded corners and a thin border (1.5 px in the accent colour when given),
// optionally starting with a bold title and a divider.
QWidget* rvCard(const QString& name, const QString& title, std::optional<QColor> accent, QVBoxLayout** inner) {
    auto* card = new QWidget;
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    const QString border = accent ? QStringLiteral("1.5px solid ") + accent->name() : QStringLiteral("1px solid #E2E8F0");
    card->setStyleSheet(QStringLiteral("#") + name + QStringLiteral("{background:white;border:") + border +
                        QStringLiteral(";border-radius:12px;}"));
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(14, 12, 14, 12);
    l->setSpacing(8);
    if (!title.isEmpty()) {
        QLabel* t = rvText(title, 13, 700, kRvInk);
        t->setObjectName(name + QStringLiteral("-title"));
        l->addWidget(t);
        auto* rule = new QWidget(card);
        rule->setFixedHeight(1);
        rule->setAttribute(Qt::WA_StyledBackground);
        rule->setStyleSheet(QStringLiteral("background:#E2E8F0;"));
        l->addWidget(rule);
    }
    *inner = l;
    return card;
}

QWidget* rvAvatar(const QString& photo, const QString& name, double px) {
    AvatarSpec look;
    look.avatarUrl = photo;
    look.name = name;
    look.px = px;
    return new Avatar(look);
}

// "label value" rows of the report card.
void rvKv(QVBoxLayout* l, const QString& label, const QString& value) {
    if (value.trimmed().isEmpty()) return;
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    QLabel* k = rvText(label, 12, 600, kRvSlate);
    k->setFixedWidth(150);
    k->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(k, 0, Qt::AlignTop);
    row->addWidget(rvText(value, 13, 400, kRvInk, true), 1);
    l->addLayout(row);
}

}  // namespace

QWidget* ReportViewScreen::headerCard() {
    const ReportViewState& st = *state_;
    const QJsonObject r = st.report();
    QVBoxLayout* l = nullptr;
    QWidget* card = rvCard(QStringLiteral("report-card-header"), {}, std::nullopt, &l);
    auto* pills = new QWidget(card);
    auto* pl = new WrapLayout(pills, 6, 6);
    pl->addWidget(new GyPill(rvStr(r, "status_label"), gyColor(r.value(QStringLiteral("status_color")), kRvSlate)));
    if (!rvStr(r, "type_label").isEmpty()) {
        const auto tone = reportTypeTone(rvStr(r, "type"));
        auto* type = new GyPill(rvStr(r, "type_label"), tone.first, tone.second);
        type->setObjectName(QStringLiteral("report-type-badge"));
        pl->addWidget(type);
    }
    const qint64 reopens = asInt(r.value(QStringLiteral("reopen_count")));
    if (reopens > 0) {
        auto* p = new GyPill(st.label(QStringLiteral("reopened")) + QStringLiteral(" ×") + QString::number(reopens), gy::red);
        p->setObjectName(QStringLiteral("report-reopened-pill"));
        pl->addWidget(p);
    }
    if (asBool(r.value(QStringLiteral("qa_human_review")))) pl->addWidget(new GyPill(st.label(QStringLiteral("qa_human_review")), gy::amber));
    l->addWidget(pills);
    QLabel* subject = rvText(rvStr(r, "subject"), 16, 700, kRvInk, true);
    subject->setObjectName(QStringLiteral("report-subject"));
    l->addWidget(subject);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    const QJsonObject reporter = asMap(r.value(QStringLiteral("reporter")));
    row->addWidget(rvAvatar(rvStr(reporter, "photo"), rvStr(reporter, "name"), 28), 0, Qt::AlignTop);
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    who->addWidget(rvText(rvStr(reporter, "name"), 13, 600, kRvInk));
    who->addWidget(rvText(st.label(QStringLiteral("reporter")) + QStringLiteral(" · ") + rvStr(reporter, "role"), 11.5, 400, kRvSlate));
    row->addLayout(who, 1);
    auto* dates = new QVBoxLayout;
    dates->setSpacing(2);
    const auto dateLine = [&](const QString& label, const QString& value) {
        QLabel* d = rvText(label + QLatin1Char(' ') + value, 11.5, 400, kRvSlate);
        d->setWordWrap(false);
        d->setAlignment(Qt::AlignRight);
        dates->addWidget(d);
        return d;
    };
    dateLine(st.label(QStringLiteral("created")), rvStr(r, "created_at"));
    dateLine(st.label(QStringLiteral("updated")), rvStr(r, "updated_at"));
    if (!rvStr(r, "open_age").isEmpty() && !asBool(r.value(QStringLiteral("is_completed")))) {
        QLabel* age = dateLine(st.label(QStringLiteral("open_age")), rvStr(r, "open_age"));
        age->setFont(uiFont(11.5, 700));
        QPalette pal = age->palette();
        pal.setColor(QPalette::WindowText, gy::amber);
        age->setPalette(pal);
        age->setObjectName(QStringLiteral("report-open-age"));
    }
    row->addLayout(dates);
    l->addLayout(row);
    return card;
}

QWidget* ReportViewScreen::waitingCard() {
    const ReportViewState& st = *state_;
    const QJsonObject r = st.report();
    QVBoxLayout* l = nullptr;
    QWidget* card = rvCard(QStringLiteral("report-card-waiting"), {}, st.canDo("confirm") ? std::optional<QColor>(kRvOrange) : std::nullopt, &l);
    if (!rvStr(r, "awaiting_notice").isEmpty() && asBool(r.value(QStringLiteral("is_awaiting"))))
        l->addWidget(rvText(rvStr(r, "awaiting_notice"), 13, 500, kRvInk));
    if (st.canDo("confirm")) l->addWidget(rvText(st.label(QStringLiteral("confirm_notice")), 13, 400, kRvSlate));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    const QString key = st.confirmButtonKey();
    if (!key.isEmpty()) {
        auto* b = new KButton(st.label(key), KButton::Kind::Filled, card);
        b->setObjectName(QStringLiteral("report-confirm"));
        b->setColor(gy::green);
        b->setIconName(QStringLiteral("check"));
        b->setEnabled(!st.busy());
        connect(b, &QAbstractButton::clicked, this, [this] { fireAndForget(confirm()); });
        row->addWidget(b);
    }
    if (st.canDo("reopen")) {
        auto* b = new KButton(st.label(QStringLiteral("reopen")), KButton::Kind::Outlined, card);
        b->setObjectName(QStringLiteral("report-reopen"));
        b->setColor(gy::red);
        b->setIconName(QStringLiteral("replay"));
        b->setEnabled(!st.busy());
        connect(b, &QAbstractButton::clicked, this, [this] { fireAndForget(reopen()); });
        row->addWidget(b);
    }
    row->addStretch(1);
    l->addLayout(row);
    return card;
}

QWidget* ReportViewScreen::statusCard() {
    const ReportViewState& st = *state_;
    QVBoxLayout* l = nullptr;
    QWidget* card = rvCard(QStringLiteral("report-card-status"), st.label(QStringLiteral("update_status")), std::nullopt, &l);
    auto* wrap = new QWidget(card);
    auto* wl = new WrapLayout(wrap, 6, 6);
    int i = 0;
    for (const QJsonObject& option : gyList(st.reply()->value(QStringLiteral("actions")))) {
        auto* b = new KButton(rvStr(option, "label"), KButton::Kind::Outlined, wrap);
        b->setObjectName(QStringLiteral("report-status-") + QString::number(i++));
        b->setColor(K::tone(option.value(QStringLiteral("color")).toVariant(), kRvSlate));
        b->setFont(uiFont(12));
        b->setEnabled(st.optionEnabled(option));
        connect(b, &QAbstractButton::clicked, this, [this, option] { fireAndForget(setStatus(option)); });
        wl->addWidget(b);
    }
    l->addWidget(wrap);
    if (st.canDo("status_locked")) {
        QLabel* note = rvText(quilta::tr("Status travado pelo fluxo (só o relator fecha).", "ステータスはフローでロック中（完了は依頼者のみ）。",
                                         "Status locked by the flow (only the reporter closes)."),
                              11.5, 400, kRvSlate);
        note->setObjectName(QStringLiteral("report-status-locked"));
        l->addWidget(note);
    }
    return card;
}

QWidget* ReportViewScreen::reportCard() {
    const ReportViewState& st = *state_;
    const QJsonObject r = st.report();
    QVBoxLayout* l = nullptr;
    QWidget* card = rvCard(QStringLiteral("report-card-report"), st.label(QStringLiteral("tab_report")), std::nullopt, &l);
    if (!rvStr(r, "description").isEmpty()) l->addWidget(rvText(rvStr(r, "description"), 13.5, 400, kRvInk, true));
    rvKv(l, st.label(QStringLiteral("context")), rvStr(r, "context_label"));
    rvKv(l, st.label(QStringLiteral("page_title")), rvStr(r, "page_title"));
    rvKv(l, st.label(QStringLiteral("page")), rvStr(r, "page_url"));
    rvKv(l, st.label(QStringLiteral("client_site")), rvStr(r, "client_site_url"));
    const QJsonObject inc = asMap(r.value(QStringLiteral("incident")));
    rvKv(l, st.label(QStringLiteral("department")), rvStr(inc, "department"));
    rvKv(l, st.label(QStringLiteral("sector")), rvStr(inc, "sector"));
    rvKv(l, st.label(QStringLiteral("date")), rvStr(inc, "date"));
    rvKv(l, st.label(QStringLiteral("reason")), rvStr(inc, "reason"));
    rvKv(l, st.label(QStringLiteral("objective")), rvStr(inc, "objective"));
    rvKv(l, st.label(QStringLiteral("recommended")), rvStr(inc, "solution"));
    return card;
}

QWidget* ReportViewScreen::filesCard() {
    const ReportViewState& st = *state_;
    QVBoxLayout* l = nullptr;
    QWidget* card = rvCard(QStringLiteral("report-card-files"),
                           st.label(QStringLiteral("attachment")) + QStringLiteral(" (") + QString::number(st.files().size()) + QLatin1Char(')'),
                           std::nullopt, &l);
    auto* wrap = new QWidget(card);
    auto* wl = new WrapLayout(wrap, 10, 10);
    for (const QJsonObject& f : st.files()) wl->addWidget(fileTile(f));
    l->addWidget(wrap);
    return card;
}

QWidget* ReportViewScreen::fileTile(const QJsonObject& file) {
    auto* tile = new GyTapBox([this, file] { openFile(file); });
    tile->setObjectName(QStringLiteral("report-file-") + QString::number(asInt(file.value(QStringLiteral("index")))));
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setStyleSheet(QStringLiteral("#") + tile->objectName() + QStringLiteral("{border:1px solid #E2E8F0;border-radius:10px;background:white;}"));
    tile->setFixedWidth(150);
    auto* l = new QVBoxLayout(tile);
    l->setContentsMargins(1, 1, 1, 6);
    l->setSpacing(4);
    const QString viewer = rvStr(file, "viewer");
    if (viewer == QLatin1String("image")) {
        auto* img = new NetImage(ReportsApi::fileUrl(state_->id(), asInt(file.value(QStringLiteral("index")))));
        img->setObjectName(QStringLiteral("report-file-image"));
        img->setImageSize(148, 96);
        img->setFit(ImageFit::Cover);
        img->setAuth(true);
        img->setCacheWidth(300);
        auto* err = new QLabel;
        err->setPixmap(iconPixmap(QStringLiteral("image"), 28, kRvSlate));
        err->setAlignment(Qt::AlignCenter);
        img->setErrorWidget(err);
        l->addWidget(img);
    } else {
        QColor fg = kRvSlate, bg(0xF1, 0xF5, 0xF9);
        QString icon = QStringLiteral("insert_drive_file");
        if (viewer == QLatin1String("pdf")) {
            fg = gy::red;
            bg = QColor(0xFE, 0xF2, 0xF2);
            icon = QStringLiteral("picture_as_pdf");
        } else if (reportIsVideoName(rvStr(file, "name"), rvStr(file, "mime"))) {
            fg = kRvViolet;
            bg = QColor(0xF5, 0xF3, 0xFF);
            icon = QStringLiteral("movie");
        }
        auto* box = new QLabel;
        box->setObjectName(QStringLiteral("report-file-icon-") + icon);
        box->setFixedSize(148, 96);
        box->setAlignment(Qt::AlignCenter);
        box->setAutoFillBackground(true);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Window, bg);
        box->setPalette(pal);
        box->setPixmap(iconPixmap(icon, 34, fg));
        l->addWidget(box);
    }
    QLabel* name = rvText(QString(), 12, 500, kRvInk);
    name->setWordWrap(false);
    name->setText(elide(name->font(), rvStr(file, "name"), 136));
    name->setContentsMargins(6, 0, 6, 0);
    l->addWidget(name);
    return tile;
}

QWidget* ReportViewScreen::resolutionCard() {
    const ReportViewState& st = *state_;
    const QJsonObject r = st.report();
    QVBoxLayout* l = nullptr;
    QWidget* card = rvCard(QStringLiteral("report-card-resolution"), st.label(QStringLiteral("resolved_by")), std::nullopt, &l);
    const QJsonObject by = asMap(r.value(QStringLiteral("resolved_by")));
    if (!by.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->addWidget(rvAvatar(rvStr(by, "photo"), rvStr(by, "name"), 24));
        row->addWidget(rvText(rvStr(by, "name") + QStringLiteral(" · ") + rvStr(by, "at"), 12.5, 500, kRvInk), 1);
        l->addLayout(row);
    }
    const QJsonObject time = asMap(r.value(QStringLiteral("solution_time")));
    if (asBool(time.value(QStringLiteral("available")))) {
        rvKv(l, st.label(QStringLiteral("solution_total")), rvStr(time, "total"));
        rvKv(l, st.label(QStringLiteral("solution_business")), rvStr(time, "business"));
    }
    if (!rvStr(r, "release_note").isEmpty()) {
        l->addWidget(rvText(st.label(QStringLiteral("release_note")), 12, 700, kRvInk));
        l->addWidget(rvText(rvStr(r, "release_note"), 13, 400, kRvInk, true));
    }
    return card;
}

QWidget* ReportViewScreen::linkedCard() {
    const ReportViewState& st = *state_;
    QVBoxLayout* l = nullptr;
    QWidget* card = rvCard(QStringLiteral("report-card-tasks"), st.label(QStringLiteral("linked_tasks")), std::nullopt, &l);
    for (const QJsonObject& t : gyList(st.reply()->value(QStringLiteral("linked_tasks")))) {
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel;
        icon->setPixmap(iconPixmap(QStringLiteral("task_alt"), 16, kRvSlate));
        row->addWidget(icon, 0, Qt::AlignTop);
        QLabel* title = rvText(rvStr(t, "title"), 13, 500, kRvInk);
        title->setMaximumHeight(int(lineHeight(title->font()) * 2 + 2));
        row->addWidget(title, 1);
        QStringList meta;
        for (const char* k : {"status_label", "assignee", "due"})
            if (!rvStr(t, k).isEmpty()) meta << rvStr(t, k);
        row->addWidget(rvText(meta.join(QStringLiteral(" · ")), 11.5, 400, kRvSlate), 0, Qt::AlignTop);
        l->addLayout(row);
    }
    return card;
}

QWidget* ReportViewScreen::conversationCard() {
    const ReportViewState& st = *state_;
    const QList<QJsonObject> timeline = gyList(st.reply()->value(QStringLiteral("timeline")));
    QVBoxLayout* l = nullptr;
    QWidget* card = rvCard(QStringLiteral("report-card-conversation"),
                           st.label(QStringLiteral("conversation")) + QStringLiteral(" (") + QString::number(timeline.size()) + QLatin1Char(')'),
                           std::nullopt, &l);
    if (st.canDo("comment")) {
        composer_->setParent(card);
        l->addWidget(composer_);
        composer_->show();
    }
    if (timeline.isEmpty()) {
        QLabel* none = rvText(st.label(QStringLiteral("no_comments")), 13, 400, kRvSlate);
        none->setObjectName(QStringLiteral("report-no-comments"));
        l->addWidget(none);
    }
    for (int i = 0; i < timeline.size(); ++i) l->addWidget(eventBox(timeline.at(i), i == 0));
    return card;
}

QWidget* ReportViewScreen::eventBox(const QJsonObject& event, bool first) {
    const QString latest = quilta::tr("mais recente", "最新", "latest");
    if (rvStr(event, "kind") == QLatin1String("status")) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("report-event-status"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(2, 2, 2, 2);
        const QColor c = gyColor(event.value(QStringLiteral("status_color")), kRvSlate);
        auto* dot = new QLabel;
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(QStringLiteral("background:") + c.name() + QStringLiteral(";border-radius:4px;"));
        row->addWidget(dot);
        row->addWidget(new GyPill(rvStr(event, "status_label"), c));
        QLabel* actor = rvText(QString(), 12.5, 500, kRvInk);
        actor->setWordWrap(false);
        actor->setText(rvStr(event, "actor"));
        row->addWidget(actor, 1);
        if (first) row->addWidget(new GyPill(latest, kRvBlue));
        row->addWidget(rvText(rvStr(event, "at"), 11, 400, kRvSlate));
        return line;
    }
    auto* box = new QWidget;
    box->setObjectName(first ? QStringLiteral("report-event-comment-first") : QStringLiteral("report-event-comment"));
    box->setAttribute(Qt::WA_StyledBackground);
    const bool mine = asBool(event.value(QStringLiteral("is_mine")));
    box->setStyleSheet(QStringLiteral("#") + box->objectName() + QStringLiteral("{border-radius:10px;background:") +
                       (mine ? QStringLiteral("#EFF6FF") : QStringLiteral("white")) + QStringLiteral(";border:1px solid ") +
                       (first ? QStringLiteral("#BFDBFE") : QStringLiteral("#E2E8F0")) + QStringLiteral(";}"));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(10, 8, 10, 10);
    l->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->addWidget(rvAvatar(rvStr(event, "user_photo"), rvStr(event, "user_name"), 22));
    head->addWidget(rvText(rvStr(event, "user_name"), 12.5, 700, kRvInk));
    if (first) head->addWidget(new GyPill(latest, kRvBlue));
    head->addStretch(1);
    head->addWidget(rvText(rvStr(event, "at"), 11, 400, kRvSlate));
    l->addLayout(head);
    QLabel* text = rvText(reportCommentText(rvStr(event, "text")), 13, 400, kRvInk, true);
    text->setObjectName(QStringLiteral("report-comment-text"));
    l->addWidget(text);
    const QList<QJsonObject> attachments = gyList(event.value(QStringLiteral("attachments")));
    if (!attachments.isEmpty()) {
        auto* wrap = new QWidget(box);
        auto* wl = new WrapLayout(wrap, 8, 8);
        for (const QJsonObject& a : attachments) {
            const QString pdf = rvStr(a, "pdf_url");
            const QString url = pdf.isEmpty() ? rvStr(a, "url") : pdf;
            const QString name = rvStr(a, "name");
            const bool isImage = asBool(a.value(QStringLiteral("is_image")));
            auto* tap = new GyTapBox([this, url, name, isImage] { openUrl(url, name, isImage); });
            tap->setObjectName(QStringLiteral("report-attachment"));
            tap->setProperty("openUrl", url);
            auto* tl = new QHBoxLayout(tap);
            tl->setContentsMargins(0, 0, 0, 0);
            if (isImage) {
                auto* img = new NetImage(rvStr(a, "url"));
                img->setObjectName(QStringLiteral("report-comment-image"));
                img->setImageSize(132, 88);
                img->setFit(ImageFit::Cover);
                img->setAuth(false);
                img->setCacheWidth(280);
                auto* grey = new QWidget;
                grey->setAutoFillBackground(true);
                QPalette pal = grey->palette();
                pal.setColor(QPalette::Window, QColor(0xE2, 0xE8, 0xF0));
                grey->setPalette(pal);
                img->setErrorWidget(grey);
                tl->addWidget(img);
            } else {
                tap->setAttribute(Qt::WA_StyledBackground);
                tap->setStyleSheet(QStringLiteral("#report-attachment{border:1px solid #CBD5E1;border-radius:8px;}"));
                tl->setContentsMargins(8, 4, 10, 4);
                auto* icon = new QLabel;
                icon->setPixmap(iconPixmap(reportIsVideoName(name) ? QStringLiteral("movie") : QStringLiteral("description"), 16, kRvSlate));
                tl->addWidget(icon);
                tl->addWidget(rvText(name, 12, 500, kRvInk));
                if (!rvStr(a, "size").isEmpty()) tl->addWidget(rvText(QStringLiteral("  ") + rvStr(a, "size"), 11.5, 400, kRvSlate));
            }
            wl->addWidget(tap);
        }
        l->addWidget(wrap);
    }
    return box;
}

}  // namespace quilta
