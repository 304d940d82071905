#pragma once
// What the loading screen shows until the office is built: the start-up steps done, the failure
// (if any), the progress, the title and the rotating phrase.
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta::office {

struct OfficeLoadState {
    QStringList steps;  // "access", "world", "art", "agents", "queue" as they are done
    QString error;      // the failure shown (empty while none)

    void step(const QString& name) {
        if (!steps.contains(name)) steps << name;
    }
    // 0 … 1; a failure fills the bar.
    double progress() const;
    // A retry is offered for any failure but a refusal (`forbiddenText`).
    bool retryOffered(const QString& forbiddenText) const;
    QString title(const QJsonObject& texts) const;
    // The phrase of "ov3_phrases" shown at a second of the minute (a new one every 3 s).
    static QString phrase(const QJsonObject& texts, int secondOfMinute);
};

}  // namespace quilta::office
