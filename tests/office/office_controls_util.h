#pragma once
// The office's dialogs against the fake office endpoint: a window with the message bar, the data
// source over real HTTP, the scriptable queue controls and conversations, and a small copy.
#include "office/office_view_util.h"
#include "office/details/office_agent_chat.h"
#include "office/details/office_ctl.h"
#include "support/fake_office_ctl.h"
#include "support/fake_office_talk.h"
#include "widgets/overlay.h"
#include "widgets/toast.h"
#include "core/base/fire_and_forget.h"

#include <QtCore/QDir>

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace quilta::test::office {

// Texts with their placeholders, so tests read what a person reads.
inline QJsonObject controlsCopy() {
    return QJsonObject{{"ov3_ctl_confirm_q", "{a} / {t}"},     {"ov3_ctl_slots", "Slots"},
                       {"ov3_ctl_system", "system"},           {"ov3_ctl_priority", "Prioritise"},
                       {"ov3_ctl_err_range", "from {min} to {max}"}, {"ov3_ctl_err_state", "state {s}"},
                       {"ov3_ctl_done_dry", "dry done"},       {"ov3_ctl_done_queued", "queued"},
                       {"ov3_ctl_err_code", "wrong code"},     {"ov3_ctl_err_forbidden", "forbidden"},
                       {"ov3_ctl_err_http", "http"},           {"ov3_ctl_dry", "DRY"},
                       {"ov3_ctl_title", "Controls"}};
}

inline QString copyText(const QJsonObject& copy, const QString& key, const QMap<QString, QString>& params) {
    QString out = copy.contains(key) ? copy.value(key).toString() : key;
    for (auto it = params.begin(); it != params.end(); ++it) out.replace(u'{' + it.key() + u'}', it.value());
    return out;
}

struct OfficeControlsEnv : OfficeViewEnv {
    FakeOfficeCtl ctl;
    FakeOfficeTalk talk;
    std::shared_ptr<QuiltaOfficeSource> source = std::make_shared<QuiltaOfficeSource>();
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* view = nullptr;  // stands for the office view
    QJsonObject copy = controlsCopy();

    OfficeControlsEnv() {
        ctl.install(office);
        talk.install(office);
        window->resize(1280, 800);
        view = new QWidget(window.get());
        view->resize(1280, 800);
        window->show();
        navigatorKey().attach(window.get());
        messengerKey().attach(window.get());
    }
    ~OfficeControlsEnv() {
        navigatorKey().attach(nullptr);
        messengerKey().attach(nullptr);
    }

    OfficeCtlEnv ctlEnv(const QJsonObject& state = {{"can", true}, {"dry", true}}) {
        OfficeCtlEnv e;
        e.source = source;
        e.lang = QStringLiteral("en");
        e.ctl = state;
        const QJsonObject texts = copy;
        e.tr = [texts](const QString& key, const QMap<QString, QString>& params) { return copyText(texts, key, params); };
        e.view = view;
        return e;
    }
    // The text of the message bar shown now (empty when none).
    static QString bar() {
        QWidget* b = messengerKey().currentBar();
        return b ? b->accessibleName() : QString();
    }
    // The open dialog with this object name.
    template <class T = QWidget>
    T* find(const QString& name) const {
        return window->findChild<T*>(name);
    }
    bool waitFor(const QString& name, int ms = 5000) const {
        return waitUntil([this, name] { return find(name) != nullptr && find(name)->isVisible(); }, ms);
    }
    // The window as a PNG under /tmp/quilta-office-shots (looked at by hand).
    void grabShot(const QString& name) const {
        // Pictured once what was posted has run (a list rebuilt is laid out, a jump to its end made)
        // and the layer shown, if any, has faded in.
        QCoreApplication::sendPostedEvents();
        waitUntil([this] {
            const Overlay* layer = Overlay::topmost(window.get());
            return !layer || !layer->graphicsEffect();
        }, 5000);
        const QString dir = QStringLiteral("/tmp/quilta-office-shots");
        QDir().mkpath(dir);
        window->grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }
    QList<RecordedRequest> posts(const QString& call) const {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : office.calls(call))
            if (r.method == "POST") out << r;
        return out;
    }
};

}  // namespace quilta::test::office
