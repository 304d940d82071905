/*
 * Keeps one translator with Qt's own texts installed in the application and replaces it when the
 * UI language changes. follow() loads it and connects loadQtOwnTexts to AppLang::code(); both
 * share one static state, which owns the translator.
 */
#include "core/text/qt_texts.h"

#include "core/text/app_lang.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QTranslator>

#include <memory>

namespace quilta {

namespace {

struct QtOwnTextsState {
    std::unique_ptr<QTranslator> translator;
    QString installed;
    bool following = false;
};

QtOwnTextsState& qtOwnTexts() {
    static QtOwnTextsState state;
    return state;
}

void loadQtOwnTexts() {
    QtOwnTextsState& state = qtOwnTexts();
    if (!QCoreApplication::instance()) return;
    if (state.translator) {
        // The application must let go of the translator before it is deleted. Clearing the state
        // first also means that a failed load below leaves no translation installed and
        // installed() empty.
        QCoreApplication::removeTranslator(state.translator.get());
        state.translator.reset();
        state.installed.clear();
    }
    // "qt_" is Qt's catalogue of catalogues (qtbase and the other modules); the locale's UI
    // languages are tried in turn (pt → pt_BR, zh → zh_CN…).
    auto translator = std::make_unique<QTranslator>();
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(AppLang::locale(), QStringLiteral("qt"), QStringLiteral("_"), dir)) return;
    QCoreApplication::installTranslator(translator.get());
    state.translator = std::move(translator);
    state.installed = AppLang::current();
}

}  // namespace

void QtOwnTexts::follow() {
    QtOwnTextsState& state = qtOwnTexts();
    loadQtOwnTexts();
    if (state.following) return;
    state.following = true;
    // The flag keeps repeated calls from adding connections, which would reload several times per
    // change. The application is the context object, so the connection ends with it.
    QObject::connect(&AppLang::code(), &ObservableBase::changed, QCoreApplication::instance(), [] { loadQtOwnTexts(); });
}

QString QtOwnTexts::installed() { return qtOwnTexts().installed; }

}  // namespace quilta
