/*
 * Builds a settings page whose rows are thrown away and made anew from the page's own fields after
 * each choice. A setter stores the value, hands theme or accent on to AppState and calls redraw(),
 * whose fresh widgets lead back into the setters. Density and the single inbox stay in the fields
 * until save() sends them together with theme and accent. The widgets' callbacks hold the page
 * through a QPointer and do nothing once it is gone.
 */
#include "mail/screens/account/appearance_page.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "mail/screens/account/color_dialog.h"
#include "mail/widgets/common.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

namespace lettra {

namespace {
// Children laid out left to right, wrapping onto further lines; each centred in its line.
class AppearanceWrap : public QWidget {
public:
    // The items become children and are deleted with the row. There is no layout inside: place()
    // sets their geometry by hand on each resize.
    AppearanceWrap(const QList<QWidget*>& items, int spacing) : items_(items), spacing_(spacing) {
        for (QWidget* w : items_) w->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of place(): it measures the wrapped height for a width without moving an item.
    int heightForWidth(int width) const override { return place(width, false); }
    // The preferred size puts the items on one line: widths 60, 80 and 50 with spacing 8 give 206.
    QSize sizeHint() const override {
        int w = 0, h = 0;
        for (QWidget* i : items_) {
            w += i->sizeHint().width() + (w ? spacing_ : 0);
            h = std::max(h, i->sizeHint().height());
        }
        return {w, h};
    }
    // The row can shrink to its widest item; the height is what the wrapped lines then need.
    QSize minimumSizeHint() const override {
        int w = 0;
        for (QWidget* i : items_) w = std::max(w, i->sizeHint().width());
        return {w, heightForWidth(w)};
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // Lays the items out for `width`; returns the height used.
    int place(int width, bool apply) const {
        // Outer loop: one line per pass, with items i to j - 1. Widths 60, 80 and 50 with spacing
        // 8 in a width of 150: the second item ends at 148 and fits, the third would end at 206
        // and starts a new line. With items 32 high the result is 72.
        int y = 0;
        int i = 0;
        while (i < items_.size()) {
            int j = i, x = 0, lineHeight = 0;
            while (j < items_.size()) {
                const QSize hint = items_.at(j)->sizeHint();
                const int next = x + (j > i ? spacing_ : 0) + hint.width();
                // The first item of a line is taken even if it is wider than the row, so each pass
                // moves on by at least one item and the outer loop ends.
                if (j > i && next > width) break;
                x = next;
                lineHeight = std::max(lineHeight, hint.height());
                ++j;
            }
            if (apply) {
                int at = 0;
                for (int k = i; k < j; ++k) {
                    const QSize hint = items_.at(k)->sizeHint();
                    items_.at(k)->setGeometry(at, y + (lineHeight - hint.height()) / 2, hint.width(), hint.height());
                    at += hint.width() + spacing_;
                }
            }
            y += lineHeight + spacing_;
            i = j;
        }
        // Takes off the spacing added after the last line; without items y is 0 and the result
        // stays 0 instead of turning negative.
        return std::max(0, y - spacing_);
    }
    QList<QWidget*> items_;
    int spacing_;
};

QWidget* appearanceRowOf(const QList<QWidget*>& items, int spacing) { return new AppearanceWrap(items, spacing); }
KChip* appearanceChip(const QString& label, bool selected, std::function<void()> onTap, const QString& icon = {}) {
    auto* chip = new KChip(label, nullptr, icon);
    chip->setChecked(selected);
    QObject::connect(chip, &QAbstractButton::clicked, chip, [chip, selected, onTap = std::move(onTap)] {
        // Puts back the state the chip was built with, as a click can toggle it; a new selection
        // shows through the chips redraw() makes, and a cancelled colour dialog leaves no chip
        // wrongly checked. This comes before onTap(), which can replace the rows and this chip
        // with them.
        chip->setChecked(selected);
        if (onTap) onTap();
    });
    return chip;
}
}  // namespace

const QList<quint32>& AppearancePage::presets() {
    // Values are 0xAARRGGBB with full alpha. redraw() compares them with the accent as whole
    // numbers, so an accent with another alpha would match no swatch.
    static const QList<quint32> colours{0xFF1A73E8, 0xFF188038, 0xFFE37400, 0xFFD93025,
                                        0xFF9334E6, 0xFF12B5CB, 0xFFE52592, 0xFF5F6368};
    return colours;
}

quilta::OrderedJsonObject AppearancePage::appearanceBody(const QString& theme, std::optional<quint32> accent, const QString& density) {
    // For "system", 0xFF188038 and "compact" the map holds density "compact" and accent "#188038"
    // but no theme; without an accent the key is still there, with an empty text.
    quilta::OrderedJsonObject map{{QStringLiteral("density"), density}};
    if (theme != QLatin1String("system")) map.insert(QStringLiteral("theme"), theme);
    map.insert(QStringLiteral("accent"), accent ? Brand::s(*accent) : QString());
    return map;
}

AppearancePage::AppearancePage(Ctl* ctl, QWidget* parent)
    : SubPage(L::t(QStringLiteral("set_tab_aparencia")), nullptr, parent), ctl_(ctl) {
    setObjectName(QStringLiteral("lettra-settings-appearance"));
    const AppState& st = AppState::instance();
    // No stored theme means "system" here; setTheme() maps it back to no value.
    theme_ = st.theme().value_or(QStringLiteral("system"));
    accent_ = st.accent();
    // Without a controller or loaded settings the defaults of Settings are shown.
    const Settings s = ctl && ctl->settings() ? *ctl->settings() : Settings{};
    // Any density other than "compact" counts as "comfortable", so the picker has a matching
    // entry.
    density_ = s.density == QLatin1String("compact") ? QStringLiteral("compact") : QStringLiteral("comfortable");
    single_ = s.singleInbox;
    QPointer<AppearancePage> self(this);
    // Drops the connections the button already has, so that a click runs this page's save() alone.
    // The busy check below ignores further clicks while a save is under way.
    disconnect(saveButton(), nullptr, nullptr, nullptr);
    connect(saveButton(), &QPushButton::clicked, this, [self] {
        if (self && !self->busy()) quilta::fireAndForget(self->save());
    });
    redraw();
}

void AppearancePage::setTheme(const QString& choice) {
    theme_ = choice;
    AppState::instance().setTheme(choice == QLatin1String("system") ? std::nullopt : std::optional<QString>(choice));
    redraw();
}

void AppearancePage::setAccent(std::optional<quint32> colour) {
    accent_ = colour;
    // The task is not awaited; the rows can be redrawn at once because they read accent_, set
    // above.
    quilta::fireAndForget(AppState::instance().setAccent(colour));
    redraw();
}

void AppearancePage::setDensity(const QString& d) {
    density_ = d;
    redraw();
}

void AppearancePage::setSingle(bool on) {
    single_ = on;
    redraw();
}

void AppearancePage::custom() {
    const QColor start = QColor::fromRgba(accent_ ? *accent_ : lettraTheme().tokens.accent);
    auto* dialog = new ColorDialog(start, window());
    QPointer<AppearancePage> self(this);
    connect(dialog, &QDialog::finished, dialog, [self, dialog](int result) {
        // The deletion is only queued, so the dialog's colour can still be read below.
        dialog->deleteLater();
        if (!self || result != QDialog::Accepted) return;
        // Forces full alpha: 0x80D93025 becomes 0xFFD93025 and then matches the preset of that
        // colour.
        self->setAccent(dialog->colour().rgba() | 0xFF000000u);
    });
    // Returns at once; the choice arrives through finished.
    dialog->open();
}

QList<bool> AppearancePage::presetSelection() const { return presetSelected_; }
QString AppearancePage::customChipText() const { return customText_; }

void AppearancePage::redraw() {
    clearRows();
    QPointer<AppearancePage> self(this);
    // Without an accent of its own the page shows the brand's colour on the custom swatch and
    // chip.
    const quint32 shownAccent = accent_ ? *accent_ : AppState::instance().brand().accent;

    addRow(new Label(L::t(QStringLiteral("set_theme")), 6));
    QList<QWidget*> themes;
    const std::pair<const char*, const char*> choices[] = {
        {"light", "set_theme_light"}, {"dark", "set_theme_dark"}, {"system", "app_theme_system"}};
    for (const auto& [value, key] : choices) {
        const QString v = QString::fromLatin1(value);
        KChip* chip = appearanceChip(L::t(QString::fromLatin1(key)), theme_ == v, [self, v] {
            if (self) self->setTheme(v);
        });
        chip->setObjectName(QStringLiteral("lettra-theme-") + v);
        themes << chip;
    }
    addRow(appearanceRowOf(themes, 8));

    addRow(new Label(L::t(QStringLiteral("set_accent")), 18));
    addRow(new Hint(L::t(QStringLiteral("set_accent_hint")), 0));
    addRow(gap(10));
    QList<QWidget*> swatches;
    presetSelected_.clear();
    for (quint32 c : presets()) {
        // With no accent chosen no preset is selected, even if the brand's colour equals one; the
        // brand chip is checked instead.
        const bool on = accent_ && *accent_ == c;
        presetSelected_ << on;
        auto* sw = new Swatch(QColor::fromRgba(c), on, false, [self, c] {
            if (self) self->setAccent(c);
        });
        // The name leaves out the "#", as in "lettra-swatch-188038".
        sw->setObjectName(QStringLiteral("lettra-swatch-") + Brand::s(c).mid(1));
        swatches << sw;
    }
    auto* customSwatch = new Swatch(QColor::fromRgba(shownAccent), false, true, [self] {
        if (self) self->custom();
    });
    customSwatch->setObjectName(QStringLiteral("lettra-swatch-custom"));
    swatches << customSwatch;
    addRow(appearanceRowOf(swatches, 10));
    addRow(gap(10));
    KChip* brandChip = appearanceChip(L::t(QStringLiteral("app_accent_brand")), !accent_, [self] {
        if (self) self->setAccent(std::nullopt);
    });
    brandChip->setObjectName(QStringLiteral("lettra-accent-brand"));
    customText_ = L::t(QStringLiteral("app_accent_custom")) + QStringLiteral(" · ") + Brand::s(shownAccent);
    KChip* customChip = appearanceChip(customText_, false, [self] {
        if (self) self->custom();
    }, QStringLiteral("edit"));
    customChip->setObjectName(QStringLiteral("lettra-accent-custom"));
    addRow(appearanceRowOf({brandChip, customChip}, 8));

    auto* density = new PickerField(L::t(QStringLiteral("set_dens_list")), density_,
                                    {{QStringLiteral("comfortable"), L::t(QStringLiteral("set_dens_comfortable"))},
                                     {QStringLiteral("compact"), L::t(QStringLiteral("set_dens_compact"))}},
                                    [self](const QString& v) {
                                        if (self) self->setDensity(v);
                                    },
                                    18);
    density->setObjectName(QStringLiteral("lettra-appearance-density"));
    addRow(density);

    addRow(new Label(L::t(QStringLiteral("set_inbox_layout")), 18));
    auto* single = new SwitchRow(single_, L::t(QStringLiteral("set_single_inbox")), L::t(QStringLiteral("set_single_inbox_hint")),
                                 [self](bool v) {
                                     if (self) self->setSingle(v);
                                 });
    single->setObjectName(QStringLiteral("lettra-appearance-single"));
    addRow(single);

    addRow(new Label(L::t(QStringLiteral("set_skins")), 18));
    auto* soon = new Pill(L::t(QStringLiteral("soon")), QColor::fromRgba(0xFFFFF3CD), QColor::fromRgba(0xFF7A5B00),
                          QColor::fromRgba(0xFFFFE082));
    const QString skins = QStringList{L::t(QStringLiteral("skin_default")), L::t(QStringLiteral("skin_compact")),
                                      L::t(QStringLiteral("skin_contrast")), L::t(QStringLiteral("skin_graphite"))}
                              .join(QStringLiteral(" · "));
    QLabel* names = mutedLine(skins, 12.5);
    names->setWordWrap(true);
    auto* skinLine = new QWidget;
    auto* sl = new QHBoxLayout(skinLine);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(8);
    sl->addWidget(soon, 0, Qt::AlignVCenter);
    sl->addWidget(names, 1);
    addRow(skinLine);
}

QCoro::Task<void> AppearancePage::save() {
    QPointer<AppearancePage> self(this);
    quilta::OrderedJsonObject body;
    // The body is complete before the first wait, so a choice made while it is being sent is not
    // part of this save.
    body.insert(QStringLiteral("appearance"), appearanceBody(theme_, accent_, density_));
    body.insert(QStringLiteral("singleInbox"), single_);
    setBusy(true);
    const QPointer<QWidget> context(this);
    const QPointer<Ctl> ctl = ctl_;
    co_await submit(context, ctl, body, true);
    // The page may be gone after the wait, so this check has to come before setBusy() touches it.
    if (!isShown(QPointer<QWidget>(self.data()))) co_return;
    setBusy(false);
}

}  // namespace lettra
