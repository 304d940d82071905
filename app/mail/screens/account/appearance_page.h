#pragma once
// The appearance page of the module on its own. Theme and accent apply at once on this device
// (AppState::setTheme / setAccent); density and the single inbox wait for Save, which sends
// {"appearance": {"density", "theme" (not for "system"), "accent" ("#rrggbb" or "")},
// "singleInbox"} and reads the user again.
#include "app_export.h"
#include "core/base/ordered_json.h"
#include "mail/screens/settings/settings_blocks.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <optional>

namespace lettra {

class ColorDialog;

class QUILTA_APP_EXPORT AppearancePage : public SubPage {
    Q_OBJECT
public:
    static const QList<quint32>& presets();
    // The "appearance" map of a save.
    static quilta::OrderedJsonObject appearanceBody(const QString& theme, std::optional<quint32> accent, const QString& density);

    explicit AppearancePage(Ctl* ctl, QWidget* parent = nullptr);

    QString theme() const { return theme_; }
    std::optional<quint32> accent() const { return accent_; }
    QString density() const { return density_; }
    bool single() const { return single_; }

    void setTheme(const QString& choice);
    void setAccent(std::optional<quint32> colour);
    void setDensity(const QString& d);
    void setSingle(bool on);
    // Opens the colour dialog from the accent (or the tokens' accent); a confirmed colour becomes
    // the accent.
    void custom();
    QCoro::Task<void> save();

    // Which preset swatches are drawn selected (tests), and the custom chip's label.
    QList<bool> presetSelection() const;
    QString customChipText() const;

private:
    void redraw();
    QPointer<Ctl> ctl_;
    QString theme_;
    std::optional<quint32> accent_;
    QString density_;
    bool single_ = false;
    QList<bool> presetSelected_;
    QString customText_;
};

}  // namespace lettra
