/*
 * Shows languages as a column of checkable rows and reports a click as changed(code) without
 * altering the selection itself. The host answers with setInput(), which updates the rows in place
 * or, when the codes or the flag size differ, builds them anew. A row's state runs from
 * input_.value through setSelected() to the checked flag and the tint that its paintEvent() draws.
 * rows_ points at widgets held by the layout, so both are emptied and refilled together.
 */
#include "kits/lang_picker/vareno_lang_list.h"

#include "kits/lang_picker/lang_picker_look.h"
#include "widgets/flags/vareno_flag.h"
#include "kits/lang_picker/vareno_language.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta {

using langpicker::LangPickerLook;

namespace {

constexpr double kLangRowMin = 52;
constexpr double kLangRowPadX = 14;
constexpr double kLangRowPadY = 10;
constexpr double kLangRowGap = 14;
constexpr double kLangRowCheck = 20;

// The checked flag is the selection itself; tint_ (0 to 1) is the strength of the background and
// may lag behind it during a fade.
class LangListRow : public langpicker::ChoiceButton {
public:
    LangListRow(const VarenoLanguage& language, const QString& name, double flagSize, bool selected, QWidget* parent)
        : ChoiceButton(parent), language_(language), flagSize_(flagSize) {
        setObjectName(QStringLiteral("vareno-lang-") + language.code);
        setText(name);
        setAccessibleName(name);
        // Must come before setSelected(), because setChecked() has no effect on a button that is
        // not checkable.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setSelected(selected, false);
        langpicker::followTextSize(this);
    }
    const VarenoLanguage& language() const { return language_; }
    // Text colour, weight and check mark follow the checked flag at once; the background alone
    // fades, over 200 ms from the present tint_. Without a change of state, or with animation off,
    // tint_ is set straight to its end value.
    void setSelected(bool on, bool animate) {
        const bool changedState = on != isChecked();
        setChecked(on);
        const double target = on ? 1 : 0;
        if (!changedState || !animate || !langpicker::animations()) {
            tint_ = target;
            update();
            return;
        }
        auto* anim = new QVariantAnimation(this);
        anim->setStartValue(tint_);
        anim->setEndValue(target);
        anim->setDuration(200);
        QObject::connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            tint_ = v.toDouble();
            update();
        });
        // The animation deletes itself when it stops, or goes with the row, which is its parent.
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
    void setName(const QString& name) {
        setText(name);
        setAccessibleName(name);
        update();
    }
    // The vertical size policy is Fixed, so a layout gives the row this height: the tallest of
    // text, flag and check mark plus 20 px of padding, but at least 52. If the flag box is the
    // tallest part, 40 px gives 60, while 24 px stays at 52.
    QSize sizeHint() const override {
        const double text = QFontMetricsF(langpicker::font(16, 800)).height();
        const double flagH = VarenoFlag::boxSizeFor(flagSize_).height();
        const double h = std::max(kLangRowMin, std::max(text, std::max(flagH, kLangRowCheck)) + 2 * kLangRowPadY);
        return QSize(240, int(std::ceil(h)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const LangPickerLook look = langpicker::look();
        const bool on = isChecked();
        if (tint_ > 0 || hasFocus()) {
            // The stronger of the two wins: a focused row gets 0.18, an unfocused selected one
            // 0.10, and halfway through a fade 0.05.
            const double alpha = std::max(0.10 * tint_, hasFocus() ? 0.18 : 0.0);
            p.setPen(Qt::NoPen);
            p.setBrush(langpicker::withAlpha(look.primary, alpha));
            p.drawRoundedRect(QRectF(rect()), 10, 10);
        } else if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(langpicker::withAlpha(look.onSurface, 0.04));
            p.drawRoundedRect(QRectF(rect()), 10, 10);
        }
        const QSizeF box = VarenoFlag::boxSizeFor(flagSize_);
        VarenoFlag::paint(p, QPointF(kLangRowPadX, std::round((height() - box.height()) / 2)), language_.flagId, flagSize_,
                          devicePixelRatioF());
        const double x = kLangRowPadX + box.width() + kLangRowGap;
        // Room for the check mark is taken from the selected row alone: at width 240 the text may
        // run to 226, or to 198 when selected.
        const double right = width() - kLangRowPadX - (on ? kLangRowCheck + 8 : 0);
        // The language's own glyph forms, as in the picker's menu.
        const QFont f = langpicker::font(16, on ? 800 : 600, langpicker::fontHintFor(language_.code));
        p.setFont(f);
        p.setPen(on ? look.primary : look.onSurface);
        const QString shown = QFontMetricsF(f).elidedText(text(), Qt::ElideRight, std::max(0.0, right - x));
        p.drawText(QRectF(x, 0, std::max(0.0, right - x), height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        if (on) langpicker::paintCheck(p, QRectF(width() - kLangRowPadX - kLangRowCheck, (height() - kLangRowCheck) / 2,
                                                 kLangRowCheck, kLangRowCheck), look.primary);
    }
    // The owner decides the selection: a tap never toggles the row by itself.
    void nextCheckState() override {}

private:
    VarenoLanguage language_;
    double flagSize_;
    double tint_ = 0;
};

}  // namespace

QString varenoDisplayName(const QString& code, const QHash<QString, QString>& names) {
    // A name found in the host's map is used as it is, even when it is empty.
    const auto it = names.constFind(code);
    if (it != names.constEnd()) return it.value();
    return varenoLanguage(code).nativeName;
}

VarenoLangList::VarenoLangList(Input input, QWidget* parent) : QWidget(parent), input_(std::move(input)) {
    setObjectName(QStringLiteral("vareno-lang-list"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rebuildRows();
}

void VarenoLangList::setInput(Input input) {
    // A new value, new names or a new autofocus setting need no new rows; keeping the widgets also
    // keeps the keyboard focus.
    const bool sameRows = input.codes == input_.codes && input.flagSize == input_.flagSize;
    input_ = std::move(input);
    if (!sameRows) {
        rebuildRows();
        return;
    }
    for (QAbstractButton* b : rows_) {
        // The cast holds because rebuildRows() is the one place that fills rows_, and it adds
        // LangListRow objects.
        auto* row = static_cast<LangListRow*>(b);
        row->setName(varenoDisplayName(row->language().code, input_.names));
        // A hidden list takes the new state without a fade.
        row->setSelected(row->language().code == input_.value, isVisible());
    }
}

QList<QAbstractButton*> VarenoLangList::rows() const { return rows_; }

void VarenoLangList::rebuildRows() {
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // A rebuild can start inside the click of a row that is still on the call stack, so
            // deletion waits for the event loop and hiding takes the old row out of view until
            // then. The row goes with its holder, which is its parent.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the item over to the caller, and deleting it does not delete its widget.
        delete item;
    }
    rows_.clear();
    for (const VarenoLanguage& language : varenoLanguages(input_.codes)) {
        auto* row = new LangListRow(language, varenoDisplayName(language.code, input_.names), input_.flagSize,
                                    language.code == input_.value, this);
        // The row may be replaced while its own click is handled: report through a guard.
        QPointer<VarenoLangList> self(this);
        const QString code = language.code;
        connect(row, &QAbstractButton::clicked, this, [self, code] {
            if (self) emit self->changed(code);
        });
        // The holder's margins keep the rounded backgrounds 8 px from the sides and 2 px from each
        // other.
        auto* holder = new QWidget(this);
        auto* margins = new QVBoxLayout(holder);
        margins->setContentsMargins(8, 1, 8, 1);
        margins->addWidget(row);
        layout_->addWidget(holder);
        rows_.append(row);
    }
}

void VarenoLangList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!input_.autofocusSelected || focusedOnce_) return;
    // Set before the search, so the first show with autofocus on uses up the single chance even if
    // no row is selected. A show with autofocus off does not use it up.
    focusedOnce_ = true;
    for (QAbstractButton* row : rows_) {
        if (row->isChecked()) {
            row->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

}  // namespace quilta
