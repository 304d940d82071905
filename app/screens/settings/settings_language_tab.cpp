/*
 * Builds the language page: a list of app languages and a card of text sizes with a live preview.
 * The language belongs to the settings screen, so a pick goes to the screen and comes back through
 * its change signal, which refreshes the list. The text size belongs to the shared TextScale
 * value, which the card both writes and observes. Neither part treats a tap as the final state;
 * each redraws from its owner.
 */
#include "screens/settings/settings_language_tab.h"

#include "core/text/i18n.h"
#include "core/text/text_scale.h"
#include "kits/lang_picker/vareno_lang_list.h"
#include "kits/settings/vareno_settings_tabs.h"
#include "screens/settings/settings_screen.h"
#include "widgets/rows.h"
#include "widgets/settings/settings_rows.h"
#include "widgets/surfaces.h"
#include "widgets/text_block.h"
#include "widgets/ui_style.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

VarenoLangList::Input languageListInput(const QString& value) {
    VarenoLangList::Input in;
    in.value = value;
    in.codes = settingsLanguageCodes();
    // Gives the null code a label of its own, so following the device is offered as an entry like
    // the others.
    in.names = {{QString(), quilta::tr("Seguir o aparelho", "端末の設定に従う", "Follow device")}};
    in.flagSize = 26;
    in.autofocusSelected = false;
    return in;
}

// The text sizes: one choice per step, exactly one selected (the nearest step of the value).
class TextSizeCard : public SettingsCard {
public:
    // The value is observed rather than only set here, so a size changed elsewhere moves the
    // selection as well.
    TextSizeCard() {
        connect(&TextScale::value(), &ObservableBase::changed, this, [this] { refresh(); });
        refresh();
    }

private:
    void refresh() {
        // Works with step indexes, not the stored number, because the value may lie between two
        // steps. If indexOf() returns 2, the row whose step also maps to 2 is the one marked;
        // comparing the raw doubles could leave no row selected.
        const int current = TextScale::indexOf(TextScale::value().value());
        QList<QWidget*> rows;
        for (int i = 0; i < int(TextScale::kSteps.size()); ++i) {
            const double step = TextScale::kSteps[std::size_t(i)];
            const QString subtitle = i == TextScale::kDefaultIndex ? quilta::tr("Recomendado", "推奨", "Recommended") : QString();
            SettingsRow* row = SettingsRow::radio(TextScale::label(step), subtitle, TextScale::indexOf(step) == current);
            row->setObjectName(QStringLiteral("text-size-") + QString::number(i));
            // Captures the step by value, since the loop variable is gone by the time of the tap.
            connect(row, &SettingsRow::tapped, this, [step] { TextScale::set(step); });
            rows.append(row);
        }
        // Built anew with the rows on each change, and placed last so that the choices stay
        // together above it.
        rows.append(preview());
        setRows(rows);
    }

    static QWidget* preview() {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("text-size-preview"));
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(16, 12, 16, 14);
        layout->setSpacing(6);
        layout->addWidget(new TextBlock(quilta::tr("Prévia", "プレビュー", "Preview"), [] { return uiFont(11, 600, 0.5); }, Tone::slate500));
        // At the normal body size, so it shows what the chosen size does.
        layout->addWidget(new TextBlock(quilta::tr("Bom dia! A reunião foi para as 10h.", "おはようございます。会議は10時に変更です。",
                                           "Good morning! The meeting moved to 10am."),
                                        [] { return uiFont(14); }, Tone::ink, 1.4));
        layout->addWidget(new TextBlock(quilta::tr("Atalhos: Ctrl + maior · Ctrl − menor · Ctrl 0 padrão",
                                           "ショートカット: Ctrl+ 大きく · Ctrl− 小さく · Ctrl+0 標準",
                                           "Shortcuts: Ctrl+ larger · Ctrl− smaller · Ctrl+0 default"),
                                        [] { return uiFont(12); }, Tone::slate500, 1.35));
        return box;
    }
};

}  // namespace

// The order here is the order given to the list. These codes use "ja" for Japanese, unlike the
// server's code "jp" used for the office texts.
QStringList settingsLanguageCodes() {
    return {QString(),           QStringLiteral("pt"), QStringLiteral("ja"), QStringLiteral("en"),
            QStringLiteral("tl"), QStringLiteral("zh"), QStringLiteral("vi"), QStringLiteral("es")};
}

QWidget* buildLanguageTab(SettingsScreen& screen) {
    QList<QWidget*> children;
    children.append(new SectionLabel(s(QStringLiteral("settings_app_language"))));

    auto* listBox = new QWidget;
    auto* listLayout = new QVBoxLayout(listBox);
    listLayout->setContentsMargins(0, 8, 0, 0);
    listLayout->setSpacing(0);
    auto* list = new VarenoLangList(languageListInput(screen.languageCode()));
    list->setObjectName(QStringLiteral("settings-language-list"));
    listLayout->addWidget(list);
    QWidget* note = settingsNote(quilta::tr("Tagalog, 简体中文, Tiếng Việt e Español são traduzidos automaticamente; o que ainda faltar aparece em inglês.",
                                    "Tagalog・简体中文・Tiếng Việt・Español は自動翻訳です。未翻訳の部分は英語で表示されます。",
                                    "Tagalog, 简体中文, Tiếng Việt and Español are translated automatically; anything still missing shows in English."),
                                 QMargins(16, 6, 16, 12));
    note->setObjectName(QStringLiteral("settings-language-note"));
    listLayout->addWidget(note);
    children.append(new SettingsCard({listBox}));

    QPointer<SettingsScreen> owner(&screen);
    // Only passes the choice on. The list is the context object, so the connection ends with it,
    // and the guard covers a screen that has already gone.
    QObject::connect(list, &VarenoLangList::changed, list, [owner](const QString& code) {
        if (owner) owner->setLang(code);
    });
    QPointer<VarenoLangList> guard(list);
    // The way back: when the screen's language code changes, from this list or otherwise, the
    // whole input is built again, so both the selected value and the translated "Follow device"
    // label are renewed. The signal comes from the screen, which may outlive this page; using the
    // list as context drops the connection when the list is destroyed.
    QObject::connect(&screen, &SettingsScreen::languageCodeChanged, list, [guard, owner] {
        if (guard && owner) guard->setInput(languageListInput(owner->languageCode()));
    });

    children.append(new SectionLabel(quilta::tr("Tamanho do texto", "文字サイズ", "Text size")));
    children.append(new TextSizeCard);
    auto* page = new VarenoSettingsPage(children);
    page->setObjectName(QStringLiteral("settings-language"));
    return page;
}

}  // namespace quilta
