#pragma once
// Character requests: which strips the bake draws and with which look. One request per agent and
// person of the live document, plus the fixed figures of the live work layer. Requests are plain
// values, handed by copy to the bake worker.
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace quilta::office {

struct OCharReq {
    QString id;    // strip id; frames are "ch:" + id + ":" + n
    QString kind;  // "agent" or "person"
    QString seed;
    std::optional<QJsonObject> look;
    QString accent;        // null: none
    QString color;         // null: none
    QString uniformColor;  // null: none
    bool uniform = false;
    std::optional<bool> visitor;

    bool operator==(const OCharReq&) const = default;
};

// The request of an agent (kind "agent", id its uid) or person (any other kind, id its person id)
// from its record of the live document. Throws OTypeError for an agent_key or department_id of
// the wrong kind. (The simulation exposes this as OSim::charReq.)
OCharReq charReq(const QString& kind, qint64 id, const QJsonObject& data);

// The 26 figures of the live work layer, always the same ids in the same order.
std::vector<OCharReq> liveCharReqs();

// The colour of a department: its table entry, else one of four by id & 3.
QString oDeptColor(qint64 id);
// The eight colours shared by the live layer's figures.
const QStringList& liveFigureColors();

// A fresh copy of a hand-made look map from the art document: the entry under `key`, or, when
// that entry is missing or null, the entry under the agent's "uid_key" look key. None without a
// document, key or map entry. Throws OTypeError when "agents" or "uid_key" is not a map.
std::optional<QJsonObject> officeLook(const std::optional<QJsonObject>& doc, const QString& key, qint64 uid);

// The last art document, kept for the whole process. Read and set on the UI thread only.
const std::optional<QJsonObject>& officeArtDoc();
void setOfficeArtDoc(std::optional<QJsonObject> doc);

}  // namespace quilta::office
