#pragma once
// What characters do: deciding the next intent from the live document (pure), carrying an intent
// out, short idle routines, and each character's frame (pending actions, bubbles, rides, leaving).
#include "office/sim/office_sim.h"

namespace quilta::office {

class OSimBehaviour {
public:
    explicit OSimBehaviour(OSim& sim) : sim_(sim) {}
    OSimBehaviour(const OSimBehaviour&) = delete;
    OSimBehaviour& operator=(const OSimBehaviour&) = delete;

    // ---- decisions (pure)
    OIntentP decideAgent(const OActorP& a) const;
    OIntentP decidePerson(const OActorP& a) const;
    QString roleOf(const OActor& a) const;
    std::optional<QJsonObject> visitOf(const OActor& a) const;

    // ---- acting
    void applyIntent(const OActorP& a, const OIntentP& intent);
    // One frame of a character.
    void characterStep(const OActorP& c, double dt);

private:
    QString roomForWork(const QJsonObject& entry, const OActor& a) const;
    std::optional<QString> mapRoom(const std::optional<QString>& room, const QJsonValue& reportId) const;
    QString roomKeyOfHome(const OActor& a) const;
    QString tagColorOf(const OActor& a, const OIntent& intent) const;
    void startNote(const OActor& a, const QString& color);
    bool stationBusy(const ORoom& room) const;
    std::pair<OActorP, OSpotP> besideWorker(const OActorP& a, const QString& roomKey);
    void patrolNext(const OActorP& a);
    void characterTail(const OActorP& c, double dt);
    void startRoutine(const OActorP& c);
    void endRoutine(const OActorP& c);

    OSim& sim_;
};

}  // namespace quilta::office
