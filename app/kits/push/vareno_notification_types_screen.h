#pragma once
// VarenoNotificationTypesScreen: one master switch ("rich-general") for all notifications and
// one switch per notification type ("rich-" + key), each type free to switch or locked on. The
// host hands in two callbacks: `load(lang)` gives the document ({"general", "categories":
// [{key, label, description, locked, enabled}], "labels": {"title", "general", "general_hint",
// "locked"}}) and `save(general, changes, lang)` stores a change and gives the whole updated
// document. `lang` is "ja", "pt" or "en". While a save runs every switch is inert; a failed save
// puts the document back as it was and shows the save error in a message bar.
//
// Keys: "vareno-types-loading", "vareno-types-error", "vareno-types-retry", "vareno-types-list",
// "rich-general" and "rich-" + type key.
#include "app_export.h"
#include "core/base/queued_redraw.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QStackedLayout;
class QScrollArea;

namespace quilta {

class KAppBar;

class QUILTA_APP_EXPORT VarenoNotificationTypesScreen : public QWidget {
    Q_OBJECT
public:
    using Load = std::function<QCoro::Task<QJsonObject>(QString lang)>;
    using Save = std::function<QCoro::Task<QJsonObject>(std::optional<bool> general, QJsonObject changes, QString lang)>;

    VarenoNotificationTypesScreen(const QString& lang, Load load, Save save, QWidget* parent = nullptr);
    ~VarenoNotificationTypesScreen() override;

    // "ja" for codes starting with "ja", "pt" for "pt…", else "en".
    static QString langOf(const QString& lang);
    const QString& lang() const { return lang_; }

    const std::optional<QJsonObject>& document() const { return document_; }
    bool loading() const { return loading_; }
    bool loadFailed() const { return loadFailed_; }
    bool saving() const { return saving_; }

    QCoro::Task<void> load();
    // Shows the change at once and saves it (changes: {type key: on}; general: the master).
    QCoro::Task<void> apply(QJsonObject changes, std::optional<bool> general);

    // The document with the master replaced (when given) and "enabled" of the changed types.
    static QJsonObject applied(const QJsonObject& document, const QJsonObject& changes, std::optional<bool> general);

    KAppBar* bar() const { return bar_; }

signals:
    void stateChanged();

private:
    QString t(const char* en, const char* pt, const char* ja) const;
    void scheduleRedraw();
    void redraw();
    QWidget* buildList();

    QString lang_;
    Load load_;
    Save save_;
    std::optional<QJsonObject> document_;
    bool loading_ = true;
    bool loadFailed_ = false;
    bool saving_ = false;
    QueuedRedraw redraws_{this, [this] { redraw(); }};

    KAppBar* bar_;
    QStackedLayout* stack_;
    QWidget* loadingView_;
    QWidget* errorView_;
    QScrollArea* scroll_;
};

}  // namespace quilta
