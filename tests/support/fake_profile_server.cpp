/*
 * Serves an employee profile with photos, identity documents and postal lookups under one root
 * path, keeping it all in memory. Each request passes through one dispatcher, which tries planned
 * failures first and then picks a branch by sub-path and method. Uploads store their bytes under a
 * fresh name and put the matching URL into the profile JSON, so a later GET of the profile leads
 * the client to the picture. Saves, uploads and confirmations are also logged for tests to
 * inspect. The sample data gives a bare profile, and the demo server adds pictures, text readings
 * and postal codes to it.
 */
#include "support/fake_profile_server.h"

#include <QtCore/QBuffer>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace quilta::test {

namespace {

// `editable` has three states: left out of the JSON when not given, otherwise written as true or
// false. The check below tests whether a value is present, not whether it is true.
QJsonObject fakeProfileField(const QString& key, bool required, std::optional<bool> editable = std::nullopt) {
    QJsonObject f{{QStringLiteral("key"), key}, {QStringLiteral("required"), required}};
    if (editable) f.insert(QStringLiteral("editable"), *editable);
    return f;
}

// An empty kind or option list is left out of the JSON, so a plain field consists of its key
// alone.
QJsonObject fakeDocField(const QString& key, const QString& kind = {}, const QStringList& options = {}) {
    QJsonObject f{{QStringLiteral("key"), key}};
    if (!kind.isEmpty()) f.insert(QStringLiteral("kind"), kind);
    if (!options.isEmpty()) f.insert(QStringLiteral("options"), QJsonArray::fromStringList(options));
    return f;
}

// Draws a simple head and shoulders with a caption and returns it as JPEG bytes. Drawing text with
// QPainter needs a running QGuiApplication.
QByteArray fakeProfilePicture(const QColor& color, int w, int h, const QString& caption) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color.lighter(140));
    // Both sides use the width, so the head stays a circle in any format. At 480 by 600 it is 192
    // pixels across and ends at y = 264; the shoulders start at about 283.
    p.drawEllipse(QRectF(w * 0.3, h * 0.12, w * 0.4, w * 0.4));
    p.drawRoundedRect(QRectF(w * 0.22, h * 0.12 + w * 0.44, w * 0.56, h * 0.5), 20, 20);
    p.setPen(Qt::white);
    QFont font = p.font();
    // The caption scales with the height but never drops below 12 pixels: a height of 600 gives
    // 42.
    font.setPixelSize(std::max(12, h / 14));
    p.setFont(font);
    p.drawText(QRectF(0, h * 0.85, w, h * 0.12), Qt::AlignCenter, caption);
    // Painting must be finished before the image is read for saving.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

}  // namespace

void FakeProfileServer::install(FakeHttpServer& server, const QString& root) {
    root_ = root;
    // The handler keeps a raw `this`, so install the object in its final place; copying or moving
    // it afterwards would leave the route bound to the old one.
    server.on(Route::any(root + QStringLiteral("*")), [this](const RecordedRequest& r) {
        // Leading slashes are stripped because the dispatcher compares the path with the root as
        // it was given. The root must therefore be passed without one, or every request ends in
        // 404.
        QString path = r.path;
        while (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
        const std::optional<Reply> reply = handle(r, path);
        return reply ? *reply : Reply::error(404, QStringLiteral("not_found"));
    });
}

// The same shape, wrapped or bare, answers both a GET of the profile and a successful save.
QJsonObject FakeProfileServer::answer() const {
    if (wrapped) return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("profile"), profile}};
    return profile;
}

// The running number gives each upload its own name, so replacing a photo also changes its URL.
// Earlier bytes stay stored and can still be fetched. A content type without "png" in it is named
// as jpg.
QString FakeProfileServer::storePicture(const QString& prefix, const QByteArray& bytes, const QByteArray& type) {
    const QString ext = type.contains("png") ? QStringLiteral("png") : QStringLiteral("jpg");
    const QString name = prefix + QLatin1Char('-') + QString::number(nextPicture_++) + QLatin1Char('.') + ext;
    pictures.insert(name, bytes);
    return name;
}

std::optional<Reply> FakeProfileServer::handle(const RecordedRequest& r, const QString& path) {
    // The slash in the test matters: with the root "profile", the path "profile/save" passes but
    // "profiles/save" does not.
    if (path != root_ && !path.startsWith(root_ + QLatin1Char('/'))) return std::nullopt;
    // Drops the root and the slash after it: "profile/save" becomes "save", while "profile" and
    // "profile/" both become empty.
    const QString sub = path.mid(root_.size() + (path == root_ ? 0 : 1));
    // A planned failure wins over everything below, for any method, so it changes no profile data
    // and logs nothing. It stays in force until it is removed from the table; an empty key makes
    // the profile itself fail.
    if (failures.contains(sub)) return failures.value(sub);
    const bool isGet = r.method == "GET";
    if (sub.isEmpty() && isGet) return Reply::json(answer());
    if (sub == QLatin1String("save") && !isGet) {
        const QJsonObject body = r.json.toObject();
        // Logged before the consent check, so refused saves appear here too.
        saves.append(body);
        // Only the JSON boolean true counts as consent; the string "true", the number 1 or a
        // missing key gives 422 and leaves the profile as it was.
        if (body.value(QStringLiteral("consent")) != QJsonValue(true))
            return Reply::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("consent_required")},
                                           {QStringLiteral("message"), QStringLiteral("Consent is required.")}},
                               422);
        QJsonObject personal = profile.value(QStringLiteral("personal")).toObject();
        const QJsonObject sent = body.value(QStringLiteral("personal")).toObject();
        // Merges key by key: fields that were not sent keep their value, while a field sent as an
        // empty string is cleared. The profile's status and its list of missing items are not
        // recalculated.
        for (auto it = sent.begin(); it != sent.end(); ++it) personal.insert(it.key(), it.value());
        profile.insert(QStringLiteral("personal"), personal);
        profile.insert(QStringLiteral("consented"), true);
        return Reply::json(answer());
    }
    if (sub == QLatin1String("photo") && !isGet) {
        const RecordedFile* file = r.file(QStringLiteral("file"));
        const QString kind = r.formValue(QStringLiteral("kind"));
        if (!file || kind.isEmpty())
            return Reply::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("bad_request")}}, 400);
        // The bytes are stored and logged even when the profile has no photo entry of this kind;
        // the loop below then changes nothing and the answer is still ok.
        const QString name = storePicture(kind, file->data, file->contentType);
        uploads.append({kind, name});
        QJsonArray photos = profile.value(QStringLiteral("photos")).toArray();
        for (qsizetype i = 0; i < photos.size(); ++i) {
            QJsonObject p = photos.at(i).toObject();
            if (p.value(QStringLiteral("kind")).toString() == kind) {
                p.insert(QStringLiteral("url"), pictureUrl(name));
                photos.replace(i, p);
            }
        }
        profile.insert(QStringLiteral("photos"), photos);
        // The answer carries no URL, so a client has to fetch the profile again to see the new
        // picture.
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (sub == QLatin1String("document") && !isGet) {
        const RecordedFile* file = r.file(QStringLiteral("file"));
        const QString type = r.formValue(QStringLiteral("type"));
        const QString side = r.formValue(QStringLiteral("side"));
        if (!file || type.isEmpty() || side.isEmpty())
            return Reply::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("bad_request")}}, 400);
        const QString name = storePicture(type + QLatin1Char('-') + side, file->data, file->contentType);
        // The log joins type and side with a slash, as in "residence_card/back", while the stored
        // file name joins them with a hyphen.
        uploads.append({type + QLatin1Char('/') + side, name});
        QJsonArray docs = profile.value(QStringLiteral("documents")).toArray();
        for (qsizetype i = 0; i < docs.size(); ++i) {
            QJsonObject d = docs.at(i).toObject();
            if (d.value(QStringLiteral("type")).toString() != type) continue;
            // Starting from the existing files keeps the other side: uploading the back leaves the
            // front's URL in place. The document's status does not change until the values are
            // confirmed.
            QJsonObject files = d.value(QStringLiteral("files")).toObject();
            files.insert(side, pictureUrl(name));
            d.insert(QStringLiteral("files"), files);
            docs.replace(i, d);
        }
        profile.insert(QStringLiteral("documents"), docs);
        // A reading for the exact side wins over one stored for the whole type; with neither, the
        // client gets an empty set of fields.
        const QJsonObject fields = ocr.value(type + QLatin1Char('/') + side, ocr.value(type));
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true},
                                       {QStringLiteral("ocr"), QJsonObject{{QStringLiteral("fields"), fields}}}});
    }
    if (sub == QLatin1String("document/confirm") && !isGet) {
        const QJsonObject body = r.json.toObject();
        // Logged before the lookup, so confirmations for an unknown type are recorded as well.
        confirms.append(body);
        const QString type = body.value(QStringLiteral("type")).toString();
        QJsonArray docs = profile.value(QStringLiteral("documents")).toArray();
        bool found = false;
        for (qsizetype i = 0; i < docs.size(); ++i) {
            QJsonObject d = docs.at(i).toObject();
            if (d.value(QStringLiteral("type")).toString() != type) continue;
            found = true;
            // The confirmed values replace the old ones as a whole, unlike the personal data in a
            // save: a field left out of the request is gone afterwards.
            d.insert(QStringLiteral("values"), body.value(QStringLiteral("values")).toObject());
            d.insert(QStringLiteral("status"), QStringLiteral("in_review"));
            // The note belongs to the earlier rejection, so it goes when the document returns to
            // review. The sample residence card moves from "rejected" to "in_review" and loses its
            // note here.
            d.remove(QStringLiteral("review_note"));
            docs.replace(i, d);
        }
        if (!found)
            return Reply::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("unknown_document")}}, 404);
        profile.insert(QStringLiteral("documents"), docs);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (sub == QLatin1String("postal") && isGet) {
        // The code must match the stored key exactly: "4300933" is found, "430-0933" is not. An
        // unknown code is no error but an ok answer with empty results.
        const QString zip = r.queryValue(QStringLiteral("zip"));
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("results"), postal.value(zip)}});
    }
    if (sub.startsWith(QLatin1String("file/")) && isGet) {
        // Skips the five characters of "file/".
        const QString name = sub.mid(5);
        if (!pictures.contains(name)) return Reply::error(404, QStringLiteral("not_found"));
        const QByteArray bytes = pictures.value(name);
        // The type comes from the first bytes and not from the name, so a PNG uploaded under
        // another content type is still served as a PNG.
        return Reply::text(bytes, bytes.startsWith("\x89PNG") ? "image/png" : "image/jpeg");
    }
    // A known path with the wrong method also ends here, for example a GET of "save".
    return Reply::error(404, QStringLiteral("not_found"));
}

// Builds a half-filled profile without any picture URLs. The demo server picks photos and
// documents from it by position, so a change of order here must be followed there.
QJsonObject FakeProfileServer::sampleProfile() {
    // The first field is the one locked against editing; the others leave `editable` out, so the
    // client's default applies to them.
    QJsonArray schema{fakeProfileField(QStringLiteral("name_kanji"), true, false), fakeProfileField(QStringLiteral("name_kana"), true),
                      fakeProfileField(QStringLiteral("birth_date"), true), fakeProfileField(QStringLiteral("phone"), true),
                      fakeProfileField(QStringLiteral("postal_code"), true), fakeProfileField(QStringLiteral("address"), true),
                      fakeProfileField(QStringLiteral("emergency_name"), false),
                      fakeProfileField(QStringLiteral("emergency_phone"), false),
                      fakeProfileField(QStringLiteral("nationality"), false)};
    // The postal code and address are present but empty, matching their entries in the missing
    // list. The two emergency fields have no key at all, so both forms of absence occur.
    QJsonObject personal{{QStringLiteral("name_kanji"), QStringLiteral("山田 太郎")},
                         {QStringLiteral("name_kana"), QStringLiteral("ヤマダ タロウ")},
                         {QStringLiteral("birth_date"), QStringLiteral("1988-04-12")},
                         {QStringLiteral("phone"), QStringLiteral("090-1234-5678")},
                         {QStringLiteral("postal_code"), QStringLiteral("")},
                         {QStringLiteral("address"), QStringLiteral("")},
                         {QStringLiteral("nationality"), QStringLiteral("Brasil")}};
    QJsonArray photos{QJsonObject{{QStringLiteral("kind"), QStringLiteral("face")}, {QStringLiteral("required"), true}},
                      QJsonObject{{QStringLiteral("kind"), QStringLiteral("body")}, {QStringLiteral("required"), false}}};
    // The three documents cover different states: approved but close to expiry, not yet handed in,
    // and rejected with a note. The second has no "sides" key, so a client must cope without it.
    // The days to expiry are a fixed number and do not follow the current date.
    QJsonArray docs{
        QJsonObject{{QStringLiteral("type"), QStringLiteral("drivers_license")},
                    {QStringLiteral("required"), true},
                    {QStringLiteral("sides"), QJsonArray{QStringLiteral("front"), QStringLiteral("back")}},
                    {QStringLiteral("fields"),
                     QJsonArray{fakeDocField(QStringLiteral("number")), fakeDocField(QStringLiteral("name")),
                                fakeDocField(QStringLiteral("expires_on"), QStringLiteral("date")),
                                fakeDocField(QStringLiteral("license_class"), QStringLiteral("select"),
                                             {QStringLiteral("普通"), QStringLiteral("中型"), QStringLiteral("大型")}),
                                fakeDocField(QStringLiteral("conditions"))}},
                    {QStringLiteral("status"), QStringLiteral("approved")},
                    {QStringLiteral("expires_on"), QStringLiteral("2027-01-01")},
                    {QStringLiteral("days_to_expire"), 12}},
        QJsonObject{{QStringLiteral("type"), QStringLiteral("my_number_card")},
                    {QStringLiteral("required"), false},
                    {QStringLiteral("fields"),
                     QJsonArray{fakeDocField(QStringLiteral("name")), fakeDocField(QStringLiteral("my_number_masked")),
                                fakeDocField(QStringLiteral("expires_on"), QStringLiteral("date"))}},
                    {QStringLiteral("status"), QStringLiteral("missing")}},
        QJsonObject{{QStringLiteral("type"), QStringLiteral("residence_card")},
                    {QStringLiteral("required"), true},
                    {QStringLiteral("sides"), QJsonArray{QStringLiteral("front"), QStringLiteral("back")}},
                    {QStringLiteral("fields"),
                     QJsonArray{fakeDocField(QStringLiteral("number")), fakeDocField(QStringLiteral("status_of_residence")),
                                fakeDocField(QStringLiteral("work_restriction")),
                                fakeDocField(QStringLiteral("expires_on"), QStringLiteral("date"))}},
                    {QStringLiteral("status"), QStringLiteral("rejected")},
                    {QStringLiteral("values"), QJsonObject{{QStringLiteral("number"), QStringLiteral("AB12345678CD")}}},
                    {QStringLiteral("review_note"), QStringLiteral("The back side is blurred. Please take it again.")}}};
    return QJsonObject{{QStringLiteral("status"), QStringLiteral("incomplete")},
                       {QStringLiteral("schema"), schema},
                       {QStringLiteral("personal"), personal},
                       {QStringLiteral("photos"), photos},
                       {QStringLiteral("documents"), docs},
                       {QStringLiteral("source"), QStringLiteral("product")},
                       {QStringLiteral("read_only"), false},
                       {QStringLiteral("consented"), false},
                       {QStringLiteral("missing"), QJsonArray{QStringLiteral("postal_code"), QStringLiteral("address"),
                                                               QStringLiteral("my_number_card")}}};
}

// Pictures are stored first because their generated names are needed for the URLs in the profile.
// The server is returned by value and not yet installed.
FakeProfileServer FakeProfileServer::demo() {
    FakeProfileServer server;
    const QString face = server.storePicture(QStringLiteral("face"), fakeProfilePicture(QColor(0x5B, 0x7D, 0xB1), 480, 600, QStringLiteral("face")), "image/jpeg");
    const QString body = server.storePicture(QStringLiteral("body"), fakeProfilePicture(QColor(0x4E, 0x8F, 0x6A), 480, 800, QStringLiteral("body")), "image/jpeg");
    const QString licence = server.storePicture(QStringLiteral("drivers_license-front"),
                                                fakeProfilePicture(QColor(0x9A, 0x86, 0x4E), 856, 540, QStringLiteral("licence")), "image/jpeg");
    const QString residence = server.storePicture(QStringLiteral("residence_card-front"),
                                                  fakeProfilePicture(QColor(0x6B, 0x5B, 0x95), 856, 540, QStringLiteral("residence card")), "image/jpeg");
    QJsonObject p = sampleProfile();
    QJsonArray photos = p.value(QStringLiteral("photos")).toArray();
    // JSON values are read out as copies, so both photo entries are changed separately and a new
    // array is put in their place.
    QJsonObject f = photos.at(0).toObject();
    f.insert(QStringLiteral("url"), server.pictureUrl(face));
    QJsonObject b = photos.at(1).toObject();
    b.insert(QStringLiteral("url"), server.pictureUrl(body));
    p.insert(QStringLiteral("photos"), QJsonArray{f, b});
    QJsonArray docs = p.value(QStringLiteral("documents")).toArray();
    // Position 0 is the driving licence and position 2 the residence card. The document between
    // them is left alone, so it keeps its "missing" status and has no files.
    QJsonObject lic = docs.at(0).toObject();
    lic.insert(QStringLiteral("files"), QJsonObject{{QStringLiteral("front"), server.pictureUrl(licence)}});
    lic.insert(QStringLiteral("values"), QJsonObject{{QStringLiteral("number"), QStringLiteral("123456789012")},
                                                    {QStringLiteral("name"), QStringLiteral("山田 太郎")},
                                                    {QStringLiteral("expires_on"), QStringLiteral("2027-01-01")},
                                                    {QStringLiteral("license_class"), QStringLiteral("普通")}});
    docs.replace(0, lic);
    QJsonObject res = docs.at(2).toObject();
    res.insert(QStringLiteral("files"), QJsonObject{{QStringLiteral("front"), server.pictureUrl(residence)}});
    docs.replace(2, res);
    p.insert(QStringLiteral("documents"), docs);
    p.insert(QStringLiteral("purpose"),
             QStringLiteral("Used to arrange shifts, check driving permits and pay wages. Only the HR team sees it."));
    server.profile = p;
    // This reading differs on purpose-relevant points from the stored values: the expiry date is
    // 2029-06-30 instead of 2027-01-01, conditions are added, and the licence class is absent. A
    // new upload of the front therefore changes some fields and leaves one without a suggestion.
    server.ocr.insert(QStringLiteral("drivers_license/front"),
                      QJsonObject{{QStringLiteral("number"), QStringLiteral("123456789012")},
                                  {QStringLiteral("name"), QStringLiteral("山田 太郎")},
                                  {QStringLiteral("expires_on"), QStringLiteral("2029-06-30")},
                                  {QStringLiteral("conditions"), QStringLiteral("眼鏡等")}});
    server.ocr.insert(QStringLiteral("my_number_card/front"),
                      QJsonObject{{QStringLiteral("name"), QStringLiteral("山田 太郎")},
                                  {QStringLiteral("my_number_masked"), QStringLiteral("1234 5678 9012")},
                                  {QStringLiteral("expires_on"), QStringLiteral("2031-04-12")}});
    // The front yields three of the card's four fields; the work restriction comes only from the
    // back, so a client has to combine both answers to fill the form.
    server.ocr.insert(QStringLiteral("residence_card/front"),
                      QJsonObject{{QStringLiteral("number"), QStringLiteral("AB12345678CD")},
                                  {QStringLiteral("status_of_residence"), QStringLiteral("定住者")},
                                  {QStringLiteral("expires_on"), QStringLiteral("2028-05-31")}});
    server.ocr.insert(QStringLiteral("residence_card/back"),
                      QJsonObject{{QStringLiteral("work_restriction"), QStringLiteral("就労制限なし")}});
    // A code with a single match, complete down to the town.
    server.postal.insert(QStringLiteral("4300933"),
                         QJsonArray{QJsonObject{{QStringLiteral("pref"), QStringLiteral("静岡県")},
                                                {QStringLiteral("city"), QStringLiteral("浜松市中央区")},
                                                {QStringLiteral("town"), QStringLiteral("鍛冶町")}}});
    // One code with two matches in different prefectures, both with a null town: a client has to
    // offer a choice and accept that the town is not known.
    server.postal.insert(QStringLiteral("4980000"),
                         QJsonArray{QJsonObject{{QStringLiteral("pref"), QStringLiteral("愛知県")},
                                                {QStringLiteral("city"), QStringLiteral("弥富市")},
                                                {QStringLiteral("town"), QJsonValue()}},
                                    QJsonObject{{QStringLiteral("pref"), QStringLiteral("三重県")},
                                                {QStringLiteral("city"), QStringLiteral("桑名郡木曽岬町")},
                                                {QStringLiteral("town"), QJsonValue()}}});
    return server;
}

}  // namespace quilta::test
