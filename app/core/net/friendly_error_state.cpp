/*
 * Runs the panel that stands in for a view that failed to build: it counts down, retries by itself
 * a limited number of times and supplies the panel's texts. schedule() starts the countdown,
 * tick() runs it down, retry() announces the attempt, and rebuildNow() calls the rebuild callback,
 * which leads either to recovered() or back to schedule(). The texts depend on the same countdown
 * and retrying fields, so a change to these is followed by changed().
 */
#include "core/net/friendly_error_state.h"

#include "core/base/app_info.h"
#include "core/net/app_config.h"
#include "core/text/i18n.h"

#include <QtCore/QRegularExpression>

namespace quilta {

FriendlyErrorState::FriendlyErrorState(ErrorInfo error, QString stack, QObject* parent)
    : QObject(parent), error_(std::move(error)), stack_(std::move(stack)) {
    tickTimer_.setInterval(1000);
    connect(&tickTimer_, &QTimer::timeout, this, &FriendlyErrorState::tick);
    // The rebuild waits on its own single-shot timer, so control returns to the event loop and the
    // loading label can be drawn before rebuild() runs.
    rebuildTimer_.setSingleShot(true);
    rebuildTimer_.setInterval(500);
    connect(&rebuildTimer_, &QTimer::timeout, this, &FriendlyErrorState::rebuildNow);
}

void FriendlyErrorState::setShown(bool shown) {
    // Repeating the current value does nothing, so a second "shown" doesn't restart a running
    // countdown.
    if (shown == shown_) return;
    shown_ = shown;
    if (shown) {
        schedule();
    } else {
        tickTimer_.stop();
        rebuildTimer_.stop();
    }
}

void FriendlyErrorState::schedule() {
    tickTimer_.stop();
    // This check also keeps the index inside kDelays, which needs at least kAutomaticAttempts
    // entries.
    if (attempt_ < kAutomaticAttempts) {
        countdown_ = kDelays[attempt_];
        tickTimer_.start();
    } else {
        countdown_ = 0;  // automatic retries are over
    }
    emit changed();
}

void FriendlyErrorState::tick() {
    if (!shown_) {
        tickTimer_.stop();
        return;
    }
    if (retrying_) return;
    // From a countdown of 3, two ticks show 2 and 1, and the third starts the retry, so the wait
    // is three full ticks.
    if (countdown_ > 1) {
        --countdown_;
        emit changed();
        return;
    }
    tickTimer_.stop();
    // Only the automatic path counts an attempt. A retry by hand that fails starts the same delay
    // again and uses up none of the automatic ones.
    ++attempt_;
    retry();
}

void FriendlyErrorState::retry() {
    // A second press during a running attempt ends here, so one attempt leads to one rebuild.
    if (!shown_ || retrying_) return;
    tickTimer_.stop();
    retrying_ = true;
    countdown_ = 0;
    emit changed();
    rebuildTimer_.start();
}

void FriendlyErrorState::rebuildNow() {
    // Matters when this is called directly: the pending timer would otherwise fire a second time
    // for the same attempt.
    rebuildTimer_.stop();
    if (!shown_ || !retrying_) return;
    // Without a callback the panel goes back to idle. The countdown was stopped by retry() and
    // isn't started again, so only a new press tries once more.
    if (!rebuild) {
        retrying_ = false;
        emit changed();
        return;
    }
    if (rebuild()) {
        shown_ = false;
        tickTimer_.stop();
        emit recovered();
        return;
    }
    // Failed again: the panel stays and counts down from the current attempt.
    retrying_ = false;
    schedule();
}

void FriendlyErrorState::toggleDetails() {
    detailsOpen_ = !detailsOpen_;
    emit changed();
}

// Only marks the text as copied and returns it; placing it on the clipboard is up to the caller.
QString FriendlyErrorState::copyDetails() {
    copied_ = true;
    emit changed();
    return technicalText();
}

void FriendlyErrorState::pressBack() {
    // Does nothing unless both callbacks are set and canGoBack() agrees.
    if (canGoBack && canGoBack() && goBack) goBack();
}

QString FriendlyErrorState::title() const {
    // The texts are passed as Portuguese, Japanese, English here and in the other labels; new
    // texts must keep that order.
    return quilta::tr(QStringLiteral("Não deu para carregar agora"), QStringLiteral("今は読み込めませんでした"),
              QStringLiteral("Couldn't load this right now"));
}

QString FriendlyErrorState::subtitle() const {
    // The countdown is 0 both during an attempt and once the automatic attempts are used up, so
    // both cases show the text about trying by hand.
    if (countdown_ >= 1) {
        const QString n = QString::number(countdown_);
        return quilta::tr(QStringLiteral("Vamos tentar de novo sozinhos em ") + n + QStringLiteral(" s."),
                  n + QStringLiteral(" 秒後に自動でもう一度試します。"),
                  QStringLiteral("We'll try again automatically in ") + n + QStringLiteral(" s."));
    }
    return quilta::tr(QStringLiteral("Confira a conexão e toque em Tentar de novo."),
              QStringLiteral("接続を確認して「もう一度試す」を押してください。"),
              QStringLiteral("Check your connection and tap Try again."));
}

QString FriendlyErrorState::retryLabel() const {
    if (retrying_) return quilta::tr(QStringLiteral("Carregando…"), QStringLiteral("読み込み中…"), QStringLiteral("Loading…"));
    return quilta::tr(QStringLiteral("Tentar de novo"), QStringLiteral("もう一度試す"), QStringLiteral("Try again"));
}

QString FriendlyErrorState::backLabel() const { return quilta::tr(QStringLiteral("Voltar"), QStringLiteral("戻る"), QStringLiteral("Back")); }

QString FriendlyErrorState::detailsLabel() const {
    return quilta::tr(QStringLiteral("Detalhes"), QStringLiteral("詳細"), QStringLiteral("Details"));
}

QString FriendlyErrorState::note() const {
    return quilta::tr(QStringLiteral("A equipe já recebeu este aviso automaticamente."),
              QStringLiteral("このエラーは自動でチームに送信済みです。"),
              QStringLiteral("The team has already been notified automatically."));
}

QString FriendlyErrorState::technicalText() const {
    QStringList lines;
    lines.append(error_.type + QStringLiteral(": ") + ErrorReport::shortText(error_.text));
    // The first frame in our own code: the app library or its namespace, not Qt or the runtime.
    static const QRegularExpression frameNumber(QStringLiteral("^#\\d+\\s*"));
    for (const QString& raw : stack_.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // For a frame such as "#3 quilta::Foo()+0x1f (libquilta_app.so)" the number is removed and
        // the rest kept. If no line matches, the text has just the error and version lines.
        if (line.contains(QLatin1String("quilta::")) || line.contains(QLatin1String("libquilta_app"))) {
            QString cleaned = line;
            cleaned.remove(frameNumber);
            lines.append(cleaned);
            break;
        }
    }
    lines.append(QStringLiteral("QUILTA ") + appVersionText + QLatin1Char('+') + appBuildNumber + QStringLiteral(" · ")
                 + QLatin1String(AppConfig::kPlatformWord));
    return lines.join(QLatin1Char('\n'));
}

void FriendlyErrorState::setIntervalsForTest(int tickMs, int rebuildDelayMs) {
    tickTimer_.setInterval(tickMs);
    rebuildTimer_.setInterval(rebuildDelayMs);
}

}  // namespace quilta
