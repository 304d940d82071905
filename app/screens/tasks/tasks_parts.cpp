/*
 * Builds the smaller pieces of the Tasks tab: buttons, cards, a pick list, the filter panel,
 * number tiles and the recurring and error cards. The free functions return widgets without a
 * parent, unless one is passed to tasksButton, and the caller's layout takes them over. In the
 * picker a clicked row calls the sheet's closer, whose value comes back as the result of the
 * awaiting coroutine. The filter panel writes each choice into draft_ and rebuilds its chips from
 * it, so the draft is the one source for what looks selected. Nothing here writes a filter back to
 * the state.
 */
#include "screens/tasks/tasks_parts.h"

#include "core/text/i18n.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/icons.h"
#include "widgets/plain_label.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace quilta {

namespace {

// Both looks share padding, radius and a 1-px border, transparent when off, so a chip keeps its
// size when it is switched.
const char* kTpChipOn = "QPushButton { background: #EFF6FF; border: 1px solid #BFDBFE; color: #0A58CA; border-radius: 7px;"
                        " padding: 5px 10px; font-size: 13px; }";
const char* kTpChipOff = "QPushButton { background: transparent; border: 1px solid transparent; color: #334155;"
                         " border-radius: 7px; padding: 5px 10px; font-size: 13px; }"
                         "QPushButton:hover { background: #F1F5F9; }";

// A wrap of chips: rows of at most `perRow` chips.
QWidget* tpChipWrap(const QList<QPushButton*>& chips, int perRow) {
    // The chips get their parent through the layouts of this box and are deleted with it. perRow
    // must be above zero, as it divides the index; an empty list gives an empty box.
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    QHBoxLayout* row = nullptr;
    for (int i = 0; i < chips.size(); ++i) {
        // Starts a row at each multiple of perRow: six chips at four per row make rows of four and
        // two.
        if (i % perRow == 0) {
            row = new QHBoxLayout;
            row->setSpacing(4);
            col->addLayout(row);
        }
        row->addWidget(chips[i]);
        // The stretch closes a full row and also the last, shorter one; it keeps the chips to the
        // left at their own width.
        if (i % perRow == perRow - 1 || i == chips.size() - 1) row->addStretch(1);
    }
    return box;
}

}  // namespace

QPushButton* tasksButton(const QString& text, const QString& css, QWidget* parent) {
    auto* b = new QPushButton(parent);
    // A button reads a single "&" as the mark of a shortcut key and hides it. Doubled, it is
    // shown: "R&D" is stored as "R&&D" and appears as "R&D". replace works in place, hence the
    // copy.
    b->setText(QString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(css);
    return b;
}

// The child is placed in the card's layout, so the card becomes its parent and deletes it.
QWidget* tasksCard(QWidget* child) {
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("tasksCard"));
    // Has the style sheet's background and border drawn for a widget that has no painting of its
    // own. The selector below names the card, so the border is not repeated on its children.
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(QStringLiteral("#tasksCard { background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 14px; }"));
    auto* l = new QVBoxLayout(card);
    // One pixel at each side keeps the child from covering the card's border.
    l->setContentsMargins(1, 1, 1, 1);
    l->addWidget(child);
    return card;
}

// ---- picker ----

QWidget* buildPickList(const QList<PickOption>& options, const QVariant& current, const QString& title,
                       std::function<void(const QVariant&)> picked) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("pickList"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(16, 14, 16, 10);
    col->setSpacing(2);
    col->addWidget(plainLabel(title, QStringLiteral("font-size: 16px; font-weight: 700; color: #0F172A; padding-bottom: 6px;")));
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const PickOption& o : options) {
        // Compares values, not positions, so options with equal values would all be shown as
        // chosen, and a current value not in the list marks none.
        const bool on = o.value == current;
        auto* row = new QPushButton;
        row->setObjectName(QStringLiteral("pickRow"));
        row->setProperty("pickValue", o.value);
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(QStringLiteral("QPushButton#pickRow { border: none; background: transparent; text-align: left; padding: 0; }"
                                          "QPushButton#pickRow:hover { background: #F8FAFC; }"));
        // A push button takes its size from its own text, which is empty here, and not from the
        // labels in its layout, so the height has to be set.
        row->setMinimumHeight(38);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(8, 0, 8, 0);
        h->addWidget(plainLabel(o.label, on ? QStringLiteral("color: #0A58CA; font-weight: 700; font-size: 14px;")
                                            : QStringLiteral("color: #1E293B; font-size: 14px;")),
                     1);
        // The note and the check mark share the right end and the note wins: a chosen option with
        // a note is marked only by its bold blue label.
        if (!o.note.isEmpty()) {
            h->addWidget(plainLabel(o.note, QStringLiteral("color: #94A3B8; font-size: 12px;")));
        } else if (on) {
            auto* check = new QLabel;
            check->setObjectName(QStringLiteral("pickCheck"));
            check->setPixmap(iconPixmap(QStringLiteral("check"), 18, QColor(0x0A, 0x58, 0xCA)));
            h->addWidget(check);
        }
        const QVariant value = o.value;
        // The value and the callback are captured by copy, because the option list may be gone by
        // the time of a click. With the row as context, the connection ends when the row is
        // deleted.
        QObject::connect(row, &QPushButton::clicked, row, [picked, value] { picked(value); });
        rows->addWidget(row);
    }
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    // An upper limit and not a fixed height: 38 px a row plus 4, but at least 200. Three options
    // give 118 and so 200, ten give 384; in less space the list scrolls.
    scroll->setMaximumHeight(qMax(200, int(38 * options.size() + 4)));
    col->addWidget(scroll);
    return box;
}

// Options, current value and title come by value because the coroutine is suspended while the
// sheet is open, and references to a caller's temporaries would not last that long.
QCoro::Task<std::optional<QVariant>> pickFrom(QWidget* context, QList<PickOption> options, QVariant current, QString title) {
    SheetOptions sheet;
    sheet.useSafeArea = true;
    const SheetBuilder builder = [options, current, title](const SheetCloser& close) {
        // Each click handler holds a copy of the closer, so it does not rely on the reference
        // passed to the builder.
        return buildPickList(options, current, title, [close](const QVariant& v) { close(v); });
    };
    std::optional<QVariant> picked = co_await showAdaptiveSheet(context, builder, sheet);
    // An empty result is passed on unchanged. Callers have to check the optional first, as a
    // picked value may itself be an empty QVariant.
    co_return picked;
}

// ---- filter panel ----

TasksFilterPanel::TasksFilterPanel(const DorvexTasksState& state, QWidget* parent)
    : QWidget(parent), state_(state), board_(state.board), draft_(state.draft()) {
    // draft_ starts from the state's current filter, and the handlers below change only this
    // draft. It has to be set before the search text and the chips, which are both filled from it.
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(18, 16, 18, 14);
    column_->setSpacing(10);
    column_->addWidget(plainLabel(quilta::tr("Filtros", "フィルター", "Filters"),
                                  QStringLiteral("font-size: 17px; font-weight: 700; color: #0F172A;")));
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("tasksSearch"));
    search_->setPlaceholderText(state.l(QStringLiteral("tasks_search_placeholder"), "Buscar tarefa, responsável ou departamento",
                                        "タスク・担当者・部署を検索", "Search task, person or department"));
    search_->addAction(makeIcon(QStringLiteral("search"), 18, QColor(0x94, 0xA3, 0xB8)), QLineEdit::LeadingPosition);
    search_->setText(draft_.search);
    search_->setMinimumHeight(36);
    search_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #CBD5E1; border-radius: 8px; padding: 4px 8px; font-size: 14px; }"));
    // textEdited reports typing only, not setText or clear, so filling the field from code does
    // not write to the draft.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& t) { draft_.search = t; });
    column_->addWidget(search_);
    // The first call appends the chip box, so it has to stand between the search field and the
    // buttons. Later calls swap the box in place and keep that order.
    rebuildGroups();
    auto* bottom = new QHBoxLayout;
    QPushButton* clearBtn = tasksButton(state.l(QStringLiteral("clear"), "Limpar", "クリア", "Clear"),
                                        QStringLiteral("QPushButton { border: none; color: #0A58CA; font-size: 14px; padding: 8px 12px; }"));
    clearBtn->setObjectName(QStringLiteral("filterClear"));
    QPushButton* applyBtn = tasksButton(state.l(QStringLiteral("tasks_filter_apply"), "Aplicar filtros", "フィルターを適用", "Apply filters"),
                                        QStringLiteral("QPushButton { background: #2563EB; color: white; border: none; border-radius: 8px;"
                                                       " font-weight: 700; font-size: 14px; padding: 9px 16px; }"));
    applyBtn->setObjectName(QStringLiteral("filterApply"));
    connect(clearBtn, &QPushButton::clicked, this, &TasksFilterPanel::clear);
    // The button passes no data along; the chosen values are in draft_.
    connect(applyBtn, &QPushButton::clicked, this, &TasksFilterPanel::applied);
    bottom->addWidget(clearBtn);
    bottom->addStretch(1);
    bottom->addWidget(applyBtn);
    column_->addLayout(bottom);
}

// Stores the key for the given group and redraws the chips. An unknown group changes no value. An
// empty key is the "all" choice of priority and due date, whereas status and archive use the key
// "all".
void TasksFilterPanel::choose(const QString& group, const QString& value) {
    if (group == QLatin1String("status")) draft_.status = value;
    else if (group == QLatin1String("priority")) draft_.priority = value;
    else if (group == QLatin1String("due")) draft_.dueBucket = value;
    else if (group == QLatin1String("archive")) draft_.archive = value;
    rebuildGroups();
}

void TasksFilterPanel::clear() {
    // The draft has to be reset on its own, since clearing the field from code does not reach it
    // through textEdited. The chips come last because they are drawn from the draft. The cleared
    // filter is not applied until the apply button is pressed.
    draft_.clear();
    search_->clear();
    rebuildGroups();
}

void TasksFilterPanel::rebuildGroups() {
    // Builds a complete new box and then exchanges it for the old one, so no chip has to be
    // restyled when the selection changes.
    auto* box = new QWidget(this);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    const DorvexTasksState& s = state_;
    const auto group = [&](const QString& key, const QString& title, const QList<QPair<QString, QString>>& options,
                           const QString& current) {
        col->addWidget(plainLabel(title, QStringLiteral("color: #64748B; font-size: 12px; font-weight: 600; padding-top: 4px;")));
        QList<QPushButton*> chips;
        for (const auto& o : options) {
            // A chip is lit when its key equals the draft's value. A value that matches no option
            // leaves the whole group unlit.
            QPushButton* chip = tasksButton(o.second, QString::fromLatin1(o.first == current ? kTpChipOn : kTpChipOff));
            // Gives names such as "chip_due_next7"; the "all" chip of the priority group has an
            // empty key and is called "chip_priority_". Both parts go in with one arg call, so a
            // "%1" inside a key would not be replaced again.
            chip->setObjectName(QStringLiteral("chip_%1_%2").arg(key, o.first));
            // Copied for the click handler, as the option list ends with this call.
            const QString value = o.first;
            connect(chip, &QPushButton::clicked, this, [this, key, value] { choose(key, value); });
            chips << chip;
        }
        // The six due-date choices therefore take two rows, four and two.
        col->addWidget(tpChipWrap(chips, 4));
    };
    // "open" and "all" are there in any case; the board's own statuses follow in its order.
    // Without a board the group has just these two, and the priority group only "all".
    QList<QPair<QString, QString>> statuses{{QStringLiteral("open"), s.l(QStringLiteral("tasks_filter_open"), "Abertas", "未完了", "Open")},
                                            {QStringLiteral("all"), s.l(QStringLiteral("all"), "Todos", "すべて", "All")}};
    QList<QPair<QString, QString>> priorities{{QString(), s.l(QStringLiteral("all"), "Todos", "すべて", "All")}};
    if (board_) {
        for (const CatalogEntry& e : board_->statuses()) statuses.append({e.key, e.label});
        for (const CatalogEntry& e : board_->priorities()) priorities.append({e.key, e.label});
    }
    group(QStringLiteral("status"), s.l(QStringLiteral("status"), "Status", "ステータス", "Status"), statuses, draft_.status);
    group(QStringLiteral("priority"), s.l(QStringLiteral("priority"), "Prioridade", "優先度", "Priority"), priorities, draft_.priority);
    group(QStringLiteral("due"), s.l(QStringLiteral("tasks_filter_due_label"), "Prazo", "期限", "Due"),
          {{QString(), s.l(QStringLiteral("all"), "Todos", "すべて", "All")},
           {QStringLiteral("overdue"), s.l(QStringLiteral("tasks_bucket_overdue"), "Atrasadas", "期限切れ", "Overdue")},
           {QStringLiteral("today"), s.l(QStringLiteral("tasks_bucket_today"), "Hoje", "今日", "Today")},
           {QStringLiteral("next7"), s.l(QStringLiteral("tasks_bucket_next7"), "Próximos 7 dias", "7日以内", "Next 7 days")},
           {QStringLiteral("later"), s.l(QStringLiteral("tasks_bucket_later"), "Mais tarde", "それ以降", "Later")},
           {QStringLiteral("unscheduled"), s.l(QStringLiteral("tasks_bucket_unscheduled"), "Sem prazo", "期限なし", "No due date")}},
          draft_.dueBucket);
    group(QStringLiteral("archive"), s.l(QStringLiteral("tasks_archive_filter_label"), "Arquivadas", "アーカイブ", "Archived"),
          {{QStringLiteral("hide"), s.l(QStringLiteral("tasks_archive_filter_hide"), "Ocultar arquivadas", "アーカイブを隠す", "Hide archived")},
           {QStringLiteral("only"), s.l(QStringLiteral("tasks_archive_filter_only"), "Só arquivadas", "アーカイブのみ", "Archived only")},
           {QStringLiteral("all"), s.l(QStringLiteral("tasks_archive_filter_all"), "Todas", "すべて", "All")}},
          draft_.archive);
    if (groups_) {
        column_->replaceWidget(groups_, box);
        // The call may come from a click on a chip inside the old box. Deleting that box at once
        // would destroy the button while its signal is still being handled, so it is left to the
        // event loop.
        groups_->deleteLater();
    } else {
        column_->addWidget(box);
    }
    groups_ = box;
}

// ---- KPI tile ----

TasksKpiTile::TasksKpiTile(const QString& icon, const QColor& color, const QString& label, qint64 value, bool selected,
                           bool tappable, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), color_(color), label_(label), value_(value), selected_(selected) {
    setEnabled(true);
    // tappable changes only the cursor. The tile stays enabled and still emits clicked(), so
    // whether a click does something depends on what is connected.
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A tooltip shows text that looks like markup as rich text; escaping keeps a "<" in a label
    // from being read as a tag.
    setToolTip(label.toHtmlEscaped());
    // The number painted below ends at y = 36 + 24 = 60, so 64 px is enough for label and number.
    setMinimumHeight(64);
}

QSize TasksKpiTile::sizeHint() const { return {150, 66}; }

void TasksKpiTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (selected_) {
        QColor bg = color_;
        // A faint wash of the tile's own colour marks the selection; without it no background is
        // painted here.
        bg.setAlphaF(0.06);
        p.fillRect(rect(), bg);
    }
    // Centred by the actual height: in a tile of 66 px the square starts at y = 21.
    const QRectF square(12, (height() - 24) / 2.0, 24, 24);
    // This one dark colour gets a solid square with a white icon. The others get a 12 % tint with
    // the icon in the full colour.
    const bool dark = color_ == QColor(0x0F, 0x17, 0x2A);
    QColor fill = color_;
    if (!dark) fill.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(square, 6, 6);
    // Taking 4 px off each side of the 24-px square leaves 16, the same as the icon size passed
    // in.
    paintIcon(p, square.adjusted(4, 4, -4, -4), icon_, dark ? QColor(Qt::white) : color_, 16);
    QFont lf;
    lf.setPixelSize(10);
    lf.setWeight(QFont::DemiBold);
    p.setFont(lf);
    p.setPen(QColor(0x64, 0x74, 0x8B));
    // Text starts at 44 and ends 6 px before the edge. The label is aligned to the bottom of its
    // box, so a single line sits directly above the number and a second one grows upwards.
    const QRectF text(44, 8, width() - 50, 28);
    p.drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, label_.toUpper());
    QFont vf;
    vf.setPixelSize(18);
    vf.setWeight(QFont::Bold);
    p.setFont(vf);
    p.setPen(QColor(0x0F, 0x17, 0x2A));
    p.drawText(QRectF(44, 36, width() - 50, 24), Qt::AlignLeft | Qt::AlignVCenter, QString::number(value_));
}

// ---- recurring card ----

QWidget* buildRecurringCard(const DorvexTasksState& s) {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("recurringCard"));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(18, 16, 18, 16);
    col->setSpacing(4);
    // A list that is not set and one that is empty look the same here: both show the hint, and the
    // loop below runs only with at least one rule.
    if (!s.rules || s.rules->isEmpty()) {
        auto* icon = new QLabel;
        icon->setPixmap(iconPixmap(QStringLiteral("refresh"), 44, QColor(0xCB, 0xD5, 0xE1)));
        icon->setAlignment(Qt::AlignCenter);
        col->addSpacing(16);
        col->addWidget(icon);
        QLabel* a = plainLabel(s.l(QStringLiteral("tasks_recurrence_empty"), "Nenhuma tarefa recorrente", "定期タスクはありません",
                                   "No recurring tasks"),
                               QStringLiteral("font-size: 15px; font-weight: 600; color: #1E293B;"));
        a->setObjectName(QStringLiteral("recurringEmpty"));
        a->setAlignment(Qt::AlignCenter);
        QLabel* b = plainLabel(s.l(QStringLiteral("tasks_recurrence_empty_help"), "Crie uma tarefa e escolha uma repetição.",
                                   "タスク作成時に繰り返しを選んでください。", "Create a task and choose a repetition."),
                               QStringLiteral("font-size: 12px; color: #64748B;"));
        b->setAlignment(Qt::AlignCenter);
        b->setWordWrap(true);
        col->addWidget(a);
        col->addWidget(b);
        col->addSpacing(16);
        return tasksCard(body);
    }
    for (const RecurringRule& rule : *s.rules) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("recurringRow"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 8, 0, 8);
        h->setSpacing(12);
        auto* icon = new QLabel;
        // Blue for an active rule and grey for a paused one, matching the pill at the other end of
        // the row.
        icon->setPixmap(iconPixmap(QStringLiteral("refresh"), 20, rule.active() ? QColor(0x0A, 0x58, 0xCA) : QColor(0x94, 0xA3, 0xB8)));
        h->addWidget(icon, 0, Qt::AlignVCenter);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        QLabel* title = plainLabel(rule.title(), QStringLiteral("font-size: 14px; font-weight: 700; color: #0F172A;"));
        title->setObjectName(QStringLiteral("ruleTitle"));
        QLabel* sub = plainLabel(rule.subtitle(), QStringLiteral("font-size: 12px; color: #64748B;"));
        sub->setObjectName(QStringLiteral("ruleSubtitle"));
        text->addWidget(title);
        text->addWidget(sub);
        // The text takes all spare width, which pushes the pill to the right edge in each row.
        h->addLayout(text, 1);
        const bool on = rule.active();
        QLabel* pill = plainLabel(on ? quilta::tr("Ativa", "有効", "Active") : quilta::tr("Pausada", "停止中", "Paused"),
                                  on ? QStringLiteral("color: #059669; background: #ECFDF5; border: 1px solid rgba(5,150,105,0.7);"
                                                      " border-radius: 10px; padding: 2px 9px; font-size: 10px; font-weight: 800;")
                                     : QStringLiteral("color: #64748B; background: #F1F5F9; border: 1px solid rgba(100,116,139,0.7);"
                                                      " border-radius: 10px; padding: 2px 9px; font-size: 10px; font-weight: 800;"));
        pill->setObjectName(QStringLiteral("rulePill"));
        h->addWidget(pill, 0, Qt::AlignVCenter);
        col->addWidget(row);
    }
    return tasksCard(body);
}

QWidget* buildTasksErrorBox(const QString& message, std::function<void()> retry) {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("tasksErrorBox"));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(18, 22, 18, 22);
    col->setSpacing(10);
    auto* icon = new QLabel;
    icon->setPixmap(iconPixmap(QStringLiteral("error_outline"), 36, QColor(0xDC, 0x26, 0x26)));
    icon->setAlignment(Qt::AlignCenter);
    QLabel* text = plainLabel(message, QStringLiteral("font-size: 14px; color: #334155;"));
    text->setObjectName(QStringLiteral("tasksErrorText"));
    text->setAlignment(Qt::AlignCenter);
    // A long message wraps within the card instead of widening it.
    text->setWordWrap(true);
    QPushButton* again = tasksButton(quilta::tr("Tentar de novo", "再試行", "Try again"),
                                     QStringLiteral("QPushButton { border: 1px solid #94A3B8; border-radius: 8px; color: #334155;"
                                                    " background: white; padding: 7px 14px; font-size: 13px; }"));
    again->setObjectName(QStringLiteral("tasksRetry"));
    // The handler keeps a copy of retry and calls it without a test, so it must hold a function:
    // calling an empty std::function throws.
    QObject::connect(again, &QPushButton::clicked, again, [retry] { retry(); });
    col->addWidget(icon);
    col->addWidget(text);
    // With an alignment the button keeps its own width; without one the layout would stretch it
    // across the card.
    col->addWidget(again, 0, Qt::AlignHCenter);
    return tasksCard(body);
}

}  // namespace quilta
