/*
 * Builds the requests that tell the bake which characters to draw, from single records of the live
 * document and from a fixed list of live-layer figures. Both paths take hand-made looks through
 * officeLook from one process-wide art document, so a request reflects the document set at the
 * moment it is built. Colours come from constant tables, which makes equal input give equal
 * requests.
 */
#include "office/sim/office_char_req.h"

#include "office/world/office_json.h"

#include <QtCore/QStringList>

namespace quilta::office {

namespace {

std::optional<QJsonObject>& artDocSlot() {
    static std::optional<QJsonObject> doc;
    return doc;
}

// Separates absence from damage: a missing or null table reads as an empty map, while a value of
// another type throws and so reaches the caller of officeLook.
QJsonObject lookTable(const QJsonObject& doc, QLatin1StringView key) {
    const QJsonValue v = doc.value(key);
    if (oIsNone(v)) return {};
    if (!v.isObject()) throw OTypeError(QStringLiteral("art document: %1 is not a map").arg(key));
    return v.toObject();
}

OCharReq figureReq(const QString& id, const char* kind, const QString& seed) {
    OCharReq r;
    r.id = id;
    r.kind = QLatin1String(kind);
    r.seed = seed;
    return r;
}

}  // namespace

// The reference points at the slot itself, so after setOfficeArtDoc it shows the new document;
// copy the value to keep the old one.
const std::optional<QJsonObject>& officeArtDoc() { return artDocSlot(); }
void setOfficeArtDoc(std::optional<QJsonObject> doc) { artDocSlot() = std::move(doc); }

QString oDeptColor(qint64 id) {
    switch (id) {
    case 1: return QStringLiteral("#3f9a5a");
    case 2: return QStringLiteral("#3f6fb5");
    case 3: return QStringLiteral("#d4434f");
    case 8: return QStringLiteral("#e0a84a");
    case 10: return QStringLiteral("#8a3b3b");
    case 12: return QStringLiteral("#2f8a6e");
    case 15: return QStringLiteral("#5ad1e6");
    default: break;
    }
    static const char* const fallback[4] = {"#c47dff", "#ff8fb1", "#8bd450", "#f06f3e"};
    // The unsigned cast keeps the index within 0 to 3 for negative ids too: 5 picks entry 1, and
    // -1 picks entry 3.
    return QLatin1String(fallback[quint64(id) & 3u]);
}

const QStringList& liveFigureColors() {
    static const QStringList colours = {"#ff9f43", "#57b8ff", "#5af27a", "#c47dff",
                                        "#ff6b9a", "#ffd166", "#4ecdc4", "#f78c6b"};
    return colours;
}

std::optional<QJsonObject> officeLook(const std::optional<QJsonObject>& doc, const QString& key, qint64 uid) {
    if (!doc) return std::nullopt;
    const QJsonObject agents = lookTable(*doc, QLatin1StringView("agents"));
    const QJsonObject uidKey = lookTable(*doc, QLatin1StringView("uid_key"));
    QString k = key;
    // Only a missing or null entry leads to the uid table. An entry of another wrong type stays
    // chosen and gives no look further down.
    if (k.isNull() || oIsNone(agents.value(k))) {
        const QJsonValue v = uidKey.value(QString::number(uid));
        k = oIsNone(v) ? QString() : oText(v);
    }
    if (k.isNull()) return std::nullopt;
    const QJsonValue entry = agents.value(k);
    if (!entry.isObject()) return std::nullopt;
    return QJsonObject(entry.toObject());
}

OCharReq charReq(const QString& kind, qint64 id, const QJsonObject& data) {
    OCharReq r;
    if (kind == QLatin1String("agent")) {
        const QJsonValue key = data.value(QLatin1StringView("agent_key"));
        if (!oIsNone(key) && !key.isString()) throw OTypeError(QStringLiteral("agent_key is not a text"));
        const QString agentKey = oIsNone(key) ? QString() : key.toString();
        r.id = QStringLiteral("a%1").arg(id);
        r.kind = QStringLiteral("agent");
        // An agent without a key is seeded by its id, so its seed stays the same from one request
        // to the next.
        r.seed = agentKey.isNull() ? QString::number(id) : agentKey;
        r.look = officeLook(officeArtDoc(), agentKey, id);
        return r;
    }
    const std::optional<double> dept = oNumber(data, QLatin1StringView("department_id"));
    // A missing department counts as 0, which is not in the colour table and takes the first
    // fallback, "#c47dff".
    const int d = dept ? oTrunc(*dept) : 0;
    const QString c = oDeptColor(d);
    r.id = r.seed = QStringLiteral("p%1").arg(id);
    r.kind = QStringLiteral("person");
    r.color = c;
    // Departments 1 and 2 wear a uniform in a shade of its own and get no accent; the others carry
    // the department colour as accent. Department 1 thus has colour "#3f9a5a" and uniform
    // "#3f7f5a".
    if (d == 1 || d == 2) {
        r.uniform = true;
        r.uniformColor = d == 1 ? QStringLiteral("#3f7f5a") : QStringLiteral("#3f5f8c");
    } else {
        r.accent = c;
    }
    return r;
}

std::vector<OCharReq> liveCharReqs() {
    std::vector<OCharReq> out;
    out.reserve(26);
    for (int i = 0; i < 8; ++i) {
        OCharReq r = figureReq(QStringLiteral("tk%1").arg(i), "agent", QStringLiteral("tarefa_%1").arg(i));
        // The loop bound must not exceed the length of liveFigureColors, which is indexed directly
        // here and again for the visitors; "tk3" and "rc3" therefore share a colour.
        r.color = liveFigureColors()[i];
        out.push_back(r);
    }
    for (int i = 0; i < 4; ++i) {
        OCharReq r = figureReq(QStringLiteral("bd%1").arg(i), "agent", QStringLiteral("build_%1").arg(i));
        r.color = QStringLiteral("#ff9f43");
        out.push_back(r);
    }
    for (int i = 0; i < 2; ++i) {
        OCharReq r = figureReq(QStringLiteral("em%1").arg(i), "agent", QStringLiteral("emu_%1").arg(i));
        r.color = QStringLiteral("#7dd3fc");
        out.push_back(r);
    }
    for (int i = 0; i < 8; ++i) {
        OCharReq r = figureReq(QStringLiteral("rc%1").arg(i), "person", QStringLiteral("visitante_%1").arg(i));
        r.accent = QStringLiteral("#57b8ff");
        r.color = liveFigureColors()[i];
        // Only these figures set the flag. Elsewhere it stays unset, which operator== treats as
        // different from false.
        r.visitor = true;
        out.push_back(r);
    }
    OCharReq pexo = figureReq(QStringLiteral("ra35"), "agent", QStringLiteral("pexo"));
    // The look is resolved during this call: a list built before the art document is set has none
    // here, and a malformed document makes the whole call throw.
    pexo.look = officeLook(officeArtDoc(), QStringLiteral("pexo"), 35);
    out.push_back(pexo);
    OCharReq ai = figureReq(QStringLiteral("ra120"), "agent", QStringLiteral("quilta_ai"));
    ai.look = officeLook(officeArtDoc(), QStringLiteral("quilta_ai"), 120);
    out.push_back(ai);
    return out;
}

}  // namespace quilta::office
