// The information page's tab contents: About (a person's lines or a group's members) and the
// shared Media, Files and Links.
#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/models/conversation.h"
#include "core/models/person_info.h"
#include "core/net/app_config.h"
#include "core/text/i18n.h"
#include "screens/chat_extra/chat_info_screen.h"
#include "screens/chat_extra/extra_common.h"
#include "screens/chat_extra/extra_rules.h"
#include "screens/chat_extra/info_rules.h"
#include "screens/chat_extra/shared_tabs.h"
#include "shell/routes.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/person/person_lines.h"
#include "widgets/rows.h"
#include "widgets/surfaces.h"
#include "widgets/ui_style.h"
#include "widgets/plain_label.h"

#include <QCoro/QCoroTask>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// A square with rounded corners and a glyph (file and link rows).
class InfoGlyphSquare : public QWidget {
public:
    // Fixed in both directions, so the row's layout cannot stretch it; file rows use a side of 40,
    // link rows 36.
    InfoGlyphSquare(const QString& icon, int side) : icon_(icon) { setFixedSize(side, side); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Tone::accentTint);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        paintIcon(p, QRectF(rect()), icon_, Tone::accentStrong, 20);
    }

private:
    QString icon_;
};

// One row of the Files or Links tab: a glyph square, lines of text, a rule below; clickable.
class InfoSharedRow : public QWidget {
public:
    // Either callback may stay empty: file rows set only onTap, link rows set both.
    std::function<void()> onTap;
    std::function<void()> onLongPress;

    // The row takes ownership of what it is given. The glyph becomes its child at addWidget, the
    // labels once their column is added to the row's layout.
    InfoSharedRow(QWidget* leading, const QList<QLabel*>& lines) {
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 16, 10);
        row->setSpacing(12);
        row->addWidget(leading, 0, Qt::AlignVCenter);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        for (QLabel* line : lines) column->addWidget(line);
        row->addLayout(column, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The rule fills the lowest pixel line: in a row 60 high it runs from y 59 to 60.
        p.fillRect(QRectF(0, height() - 1, width(), 1), Tone::slate100);
    }
    // The base handler is not called because it would ignore the event; accepting the press is
    // what brings the matching release to this row.
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = true;
        pressAt_ = event->timestamp();
    }
    // Tap and long press are told apart at the release, not while the button is held. Letting go
    // outside the row cancels both.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!pressed_) return;
        // Cleared before a callback runs, so one press leads to at most one call from here.
        pressed_ = false;
        if (!rect().contains(event->position().toPoint())) return;
        // Timestamps are in milliseconds: pressed at 1200 and released at 1700 is a long press,
        // released at 1699 it is a tap.
        const bool longPress = event->timestamp() - pressAt_ >= 500;
        // Without onLongPress a long press falls through to onTap, so holding a file row still
        // opens the file.
        if (longPress && onLongPress) onLongPress();
        else if (onTap) onTap();
    }
    void contextMenuEvent(QContextMenuEvent*) override {
        if (onLongPress) onLongPress();
    }

private:
    bool pressed_ = false;
    quint64 pressAt_ = 0;
};

// The Ignored policy makes the layout disregard the text's own width, so a long file name or URL
// cannot push the row wider than the page. The label can shrink down to 40 pixels.
QLabel* infoElided(const QString& text, const QFont& font, const QColor& color, const QString& key = {}) {
    QLabel* label = plainLabel(text, font, color, key);
    label->setMinimumWidth(40);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QWidget* infoCentredSpinner(const QString& key) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 32, 0, 32);
    auto* spinner = new Spinner(22);
    // The key names the spinner and not the returned box, so a lookup by object name finds the
    // spinner itself.
    spinner->setObjectName(key);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    return box;
}

// Both parameters are taken by value: they are copied into the coroutine's frame and stay valid
// while the dialog is open, after the calling lambda has returned. A reference to the question
// would dangle by then.
QCoro::Task<bool> infoConfirmDanger(QPointer<QWidget> context, QString question) {
    ConfirmOptions options;
    options.danger = true;
    const bool answer = co_await confirmDialog(context, question, options);
    co_return answer;
}

}  // namespace

// Returns a new widget on each call, which redraw hands to the column's layout. A tab number other
// than 1, 2 or 3 falls back to About.
QWidget* ChatInfoScreen::buildTabContent() {
    switch (tab_) {
    case 1: return buildMedia();
    case 2: return buildFiles();
    case 3: return buildLinks();
    default: return buildAbout();
    }
}

// The common first step of Media, Files and Links. An error comes first, even when a list is held;
// a list that is not there yet gives the spinner. Null tells the caller that the list is held and
// can be dereferenced.
QWidget* ChatInfoScreen::tabState(const std::optional<QString>& error, bool held, int tab) {
    if (error) {
        QPointer<ChatInfoScreen> self(this);
        auto* retry = new KButton(quilta::tr("Tentar de novo", "再試行", "Try again"), KButton::Kind::Filled);
        retry->setObjectName(QStringLiteral("tab-retry"));
        // The retry goes through selectTab, which clears the error, loads again and redraws. The
        // tab number is captured by value because the button outlives this call.
        connect(retry, &QAbstractButton::clicked, this, [self, tab] {
            if (self) self->selectTab(tab);
        });
        auto* empty = new EmptyState(*error, QStringLiteral("error_outline"), retry);
        empty->setObjectName(QStringLiteral("tab-error"));
        return empty;
    }
    if (!held) return infoCentredSpinner(QStringLiteral("tab-spinner"));
    return nullptr;
}

// Puts the download row first, then either the group's part or the person's lines followed by the
// safety bar. If neither lines nor bar were added, a note says so.
QWidget* ChatInfoScreen::buildAbout() {
    const std::optional<Conversation> conv = engine_ ? engine_->conversation(conversationId_) : std::nullopt;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The hook may be unset or may return null, and both leave no row. The row does not count as
    // information: any starts as false below it, so a person with this row alone still gets the
    // empty note.
    if (conv && !conv->isSelf() && hooks().autoDownload)
        if (QWidget* tile = hooks().autoDownload(conversationId_)) column->addWidget(tile);
    // Groups end here with their own content; the person lines, the safety bar and the empty note
    // do not apply to them.
    if (conv && conv->isGroup()) {
        column->addWidget(buildGroupAbout());
        return box;
    }
    bool any = false;
    if (conv) {
        const QJsonObject person = personRecord();
        for (const InfoLineSpec& detail : aboutLines(*conv, person, AppConfig::dorvexBase())) {
            auto* line = new InfoLine(detail);
            line->setObjectName(QStringLiteral("info-line-") + detail.key);
            connect(line, &InfoLine::activated, this, [](const QString& link) { openExternal(link); });
            column->addWidget(line);
            any = true;
        }
        const std::optional<ChatUser> other = conv->otherUser();
        const qint64 me = engine_ ? engine_->me().id() : 0;
        // The bar needs another real person: website and context chats, a missing or non-positive
        // id, bots and the user's own account are left out.
        if (!conv->isSite() && !conv->isContext() && other && other->id() > 0 && !other->isBot() && other->id() != me &&
            hooks().safetyBar) {
            // Either source is enough: the record's contact_scope or the engine's list of personal
            // contacts. A record without that field can therefore still count as personal.
            bool personal = asStr(person.value(QStringLiteral("contact_scope"))) == QLatin1String("personal");
            if (engine_)
                for (const ChatUser& u : engine_->personalContacts.value())
                    if (u.id() == other->id()) personal = true;
            // The callbacks are handed over to the safety bar and run later, perhaps when the page
            // is already gone, so they hold guarded pointers and not a bare this.
            QPointer<QWidget> context(this);
            QPointer<ChatInfoScreen> self(this);
            QWidget* safety = hooks().safetyBar(
                other->id(), conv->displayName(), personal, conversationId_,
                [context](QString question) { return infoConfirmDanger(context, question); },
                [self] {
                    if (self) closePageWith(self);
                });
            // A null result means no bar; the person lines alone then decide whether the empty
            // note appears.
            if (safety) {
                column->addWidget(safety);
                any = true;
            }
        }
    }
    if (!any) {
        auto* empty = new EmptyState(quilta::tr("Sem informações adicionais.", "その他の情報はありません。", "No additional info."));
        empty->setObjectName(QStringLiteral("info-empty"));
        column->addWidget(empty);
    }
    return box;
}

// The order of the tests matters: the spinner shows only while loading with no answer held, then
// comes an error, then the list. During a reload with an answer the list therefore stays. With
// neither answer nor error, as in the first draw before loadAbout runs, the list is empty and the
// label counts 0.
QWidget* ChatInfoScreen::buildGroupAbout() {
    const std::optional<Conversation> conv = engine_ ? engine_->conversation(conversationId_) : std::nullopt;
    if (groupLoading_ && !groupAnswer_) return infoCentredSpinner(QStringLiteral("info-group-spinner"));
    QPointer<ChatInfoScreen> self(this);
    if (groupError_) {
        auto* retry = new KButton(quilta::tr("Tentar de novo", "再試行", "Try again"), KButton::Kind::Filled);
        retry->setObjectName(QStringLiteral("info-retry"));
        // Calls loadAbout directly, because selectTab starts no request for the About tab.
        connect(retry, &QAbstractButton::clicked, this, [self] {
            if (self) fireAndForget(self->loadAbout());
        });
        auto* empty = new EmptyState(*groupError_, QStringLiteral("error_outline"), retry);
        empty->setObjectName(QStringLiteral("info-group-error"));
        return empty;
    }
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    const QList<QJsonObject> members =
        sortedGroupMembers(groupAnswer_ ? mapEntries(groupAnswer_->value(QStringLiteral("members"))) : QList<QJsonObject>());
    auto* label = new SectionLabel(quilta::tr("Membros", "メンバー", "Members") + QStringLiteral(" · ") +
                                   QString::number(members.size()));
    label->setObjectName(QStringLiteral("info-members-label"));
    column->addWidget(label);
    // Without an engine this is 0, so no member with a positive id is marked as the user.
    const qint64 me = engine_ ? engine_->me().id() : 0;
    for (const QJsonObject& member : members) {
        const qint64 id = personIdOf(member);
        const QString name = asStr(member.value(QStringLiteral("name")));
        AvatarSpec look;
        look.size = AvatarSize::sm;
        look.avatarUrl = asStr(member.value(QStringLiteral("avatar_url")));
        look.name = name;
        // The plain user id, as in the page header, so a member has the same seed here as in the
        // header of a chat with that person.
        look.seed = id;
        const QString title =
            id == me ? QString(name + QStringLiteral(" (") + quilta::tr("você", "あなた", "you") + QStringLiteral(")")) : name;
        auto* row = new SlimRow(new Avatar(look), title);
        row->setObjectName(QStringLiteral("info-member-%1").arg(id));
        const QString rank = memberRank(member);
        // Any other rank gets no pill. QColor ignores the alpha part of a plain 0xRRGGBB number,
        // so these colours are opaque.
        if (rank == QLatin1String("owner"))
            row->setPill(PillSpec{quilta::tr("Dono", "オーナー", "Owner"), QColor(0xB45309), QColor(0xFFFBEB), false, {}});
        else if (rank == QLatin1String("admin"))
            row->setPill(PillSpec{quilta::tr("Admin", "管理者", "Admin"), QColor(0x0A58CA), QColor(0xEFF6FF), false, {}});
        else if (rank == QLatin1String("guest"))
            row->setPill(PillSpec{quilta::tr("convidado", "外部", "guest"), QColor(0xB45309), QColor(0xFEF3C7), true, {}});
        if (const QString sub = groupRowSubtitle(member); !sub.isEmpty())
            row->setSubtitle(plainLabel(sub, uiFont(11), Tone::slate500));
        // The user's own row and members without a positive id are not connected, so tapping them
        // opens nothing.
        if (id != me && id > 0) {
            connect(row, &SlimRow::tapped, this, [self, id] {
                if (!self) return;
                PageArgs args;
                args.id = id;
                // Passed on so that opening a conversation from the person's page does the same as
                // from this one.
                args.onOpenConversation = self->onOpenConversation_;
                push(self, Routes::build(QStringLiteral("user"), args), QStringLiteral("user/%1").arg(id));
            });
        }
        column->addWidget(row);
    }
    // Leaving is offered to current participants only. Deleting also needs can_manage from the
    // member reply, so that button is absent while no reply is held.
    if (conv && conv->isParticipant()) {
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(16, 16, 16, 0);
        auto* leaveBtn = new KButton(quilta::tr("Sair do grupo", "グループを退出", "Leave group"), KButton::Kind::Outlined);
        leaveBtn->setObjectName(QStringLiteral("info-leave-group"));
        // Follows busy_ because groupAction redraws when it starts and when it ends, which builds
        // these buttons anew.
        leaveBtn->setEnabled(!busy_);
        connect(leaveBtn, &QAbstractButton::clicked, this, [self] {
            if (self) fireAndForget(self->leave());
        });
        buttons->addWidget(leaveBtn, 1);
        if (groupAnswer_ && asBool(groupAnswer_->value(QStringLiteral("can_manage")))) {
            auto* del = new KButton(quilta::tr("Excluir grupo", "グループを削除", "Delete group"), KButton::Kind::Outlined);
            del->setObjectName(QStringLiteral("info-delete-group"));
            del->setColor(QColor(0xDC2626));
            del->setEnabled(!busy_);
            connect(del, &QAbstractButton::clicked, this, [self] {
                if (self) fireAndForget(self->deleteGroup());
            });
            buttons->addWidget(del, 1);
        }
        column->addLayout(buttons);
    }
    return box;
}

QWidget* ChatInfoScreen::buildMedia() {
    // Past this line media_ holds a list; the loop below dereferences it without another test.
    if (QWidget* state = tabState(mediaError_, media_.has_value(), 1)) return state;
    // Media and Files split one list by isVisualItem, so each item appears in exactly one of the
    // two tabs. Of 10 items with 7 visual ones, Media shows 7 and Files 3, and one tab can be
    // empty while the other is not.
    QList<QJsonObject> visual;
    for (const QJsonObject& item : *media_)
        if (isVisualItem(item)) visual.append(item);
    if (visual.isEmpty()) {
        auto* empty = new EmptyState(quilta::tr("Nenhuma mídia compartilhada ainda.", "共有メディアはまだありません。",
                                                "No shared media yet."),
                                     QStringLiteral("photo_library"));
        empty->setObjectName(QStringLiteral("tab-empty"));
        return empty;
    }
    auto* grid = new SharedMediaGrid;
    grid->mediaModel()->setItems(visual);
    QPointer<ChatInfoScreen> self(this);
    connect(grid, &SharedMediaGrid::itemActivated, this, [self](const QJsonObject& item) {
        if (self) openSharedItem(self, item);
    });
    return grid;
}

QWidget* ChatInfoScreen::buildFiles() {
    // Shares its error and list with Media; passing 2 makes the retry stay on the Files tab.
    if (QWidget* state = tabState(mediaError_, media_.has_value(), 2)) return state;
    QList<QJsonObject> files;
    for (const QJsonObject& item : *media_)
        if (!isVisualItem(item)) files.append(item);
    if (files.isEmpty()) {
        auto* empty = new EmptyState(quilta::tr("Nenhum arquivo compartilhado ainda.", "共有ファイルはまだありません。",
                                                "No shared files yet."),
                                     QStringLiteral("folder_open"));
        empty->setObjectName(QStringLiteral("tab-empty"));
        return empty;
    }
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<ChatInfoScreen> self(this);
    for (int i = 0; i < files.size(); ++i) {
        // Copied because the tap handler captures it and the row outlives the local list.
        const QJsonObject item = files[i];
        QList<QLabel*> lines{infoElided(sharedFileName(item), uiFont(14, 600), Tone::ink)};
        if (const QString detail = sharedFileDetail(item); !detail.isEmpty())
            lines.append(infoElided(detail, uiFont(12), Tone::slate500));
        auto* row = new InfoSharedRow(new InfoGlyphSquare(QStringLiteral("insert_drive_file"), 40), lines);
        // The index counts within the filtered list, so file-row-0 is the first file even when
        // photos come before it in the reply.
        row->setObjectName(QStringLiteral("file-row-%1").arg(i));
        row->onTap = [self, item] {
            if (self) openSharedItem(self, item, true);
        };
        column->addWidget(row);
    }
    return box;
}

QWidget* ChatInfoScreen::buildLinks() {
    if (QWidget* state = tabState(linksError_, links_.has_value(), 3)) return state;
    if (links_->isEmpty()) {
        auto* empty = new EmptyState(quilta::tr("Nenhum link compartilhado ainda.", "共有リンクはまだありません。",
                                                "No shared links yet."),
                                     QStringLiteral("link"));
        empty->setObjectName(QStringLiteral("tab-empty"));
        return empty;
    }
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<ChatInfoScreen> self(this);
    for (int i = 0; i < links_->size(); ++i) {
        const QString url = asStr(links_->at(i).value(QStringLiteral("url")));
        QList<QLabel*> lines{infoElided(sharedLinkTitle(url), uiFont(14, 600), Tone::ink),
                             infoElided(url, uiFont(12), Tone::accent)};
        // Links without a usable date get two lines of text and not an empty third one.
        if (const QString date = shortDate(links_->at(i).value(QStringLiteral("created_at"))); !date.isEmpty())
            lines.append(infoElided(date, uiFont(11), Tone::slate400));
        auto* row = new InfoSharedRow(new InfoGlyphSquare(QStringLiteral("link"), 36), lines);
        row->setObjectName(QStringLiteral("link-row-%1").arg(i));
        // The tap needs only the URL, captured by value. The long press opens a sheet over the
        // page, so it checks first that the page still exists.
        row->onTap = [url] { openExternal(url); };
        row->onLongPress = [self, url] {
            if (self) fireAndForget(showLinkSheet(self, url));
        };
        column->addWidget(row);
    }
    return box;
}

}  // namespace quilta
