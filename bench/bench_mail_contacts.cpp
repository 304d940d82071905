// The address book: one keystroke in the search over 10,000 contacts (filter, search, grouping
// under letters and the list model's reset), and reading a "contacts/all" reply of 2,000
// contacts of which 500 carry an embedded photo.
#include "mail/core/api.h"
#include "mail/core/models.h"
#include "mail/screens/contacts/contact_list_view.h"
#include "mail/screens/contacts/contact_rules.h"

#include <benchmark/benchmark.h>

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

namespace {

// benchBook picks from these two tables with % 12 and % 8 written as plain numbers. Change a
// table's length and its divisor together: a shorter table would be read past its end.
const char* const kBenchFirst[] = {"Ana", "Bruno", "Carla", "Élodie", "João", "Maria", "Pedro", "Søren", "Takeshi", "Wei", "佐藤", "Zoë"};
const char* const kBenchLast[] = {"Lima", "Santos", "Costa", "Sato", "Müller", "Ribeiro", "Zhang", "Nguyen"};

// Makes n contacts as JSON; the first `photos` of them carry the same embedded picture. With
// photos 0 the picture is still drawn and encoded once, but no contact gets it.
QList<QJsonObject> benchBook(int n, int photos) {
    QByteArray png;
    {
        QImage img(96, 96, QImage::Format_RGB32);
        // The pixels vary because a flat picture would compress to very little, and the photos
        // would then add hardly any weight to the reply.
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) img.setPixel(x, y, qRgb((x * 7) % 255, (y * 5) % 255, (x * y) % 255));
        // The buffer writes straight into `png`; the block ends its life before the bytes are
        // turned into base64.
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
    }
    const QString photo = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i) {
        // The first name changes with each contact and the last name every 12, so pairs repeat
        // after 96; the number keeps names distinct. For i = 13 this is "Bruno Santos 13".
        const QString name = QString::fromUtf8(kBenchFirst[i % 12]) + QLatin1Char(' ') + QString::fromUtf8(kBenchLast[(i / 12) % 8]) +
                             QLatin1Char(' ') + QString::number(i);
        QJsonObject c{{"name", name},
                      {"email", i % 20 == 0 ? QStringLiteral("tel:+5511%1").arg(i) : QStringLiteral("person%1@example.test").arg(i)},
                      {"phone", QStringLiteral("+55 (11) 9%1-%2").arg(1000 + i % 9000).arg(i % 10000, 4, 10, QLatin1Char('0'))},
                      {"sourceGroup", i % 7 == 0 ? "dorvex" : "personal"},
                      {"readonly", i % 7 == 0}};
        if (i < photos) c.insert("photo", photo);
        out.append(c);
    }
    return out;
}

QList<lettra::Contact> benchContacts(int n) {
    QList<lettra::Contact> out;
    for (const QJsonObject& o : benchBook(n, 0)) out.append(lettra::Contact::fromJson(o));
    return out;
}

// One keystroke: the query grows by a character; the chip keeps the addresses.
void BM_ContactsKeystroke10k(benchmark::State& state) {
    const QList<lettra::Contact> book = benchContacts(10000);
    const QList<lettra::contacts::ContactKeys> keys = lettra::contacts::keysOf(book);
    // Each pass takes the next of the ten queries and starts over after the last, so the reported
    // time is a mean over broad and narrow searches, not the cost of one query. No name, address
    // or phone in the book holds "zz".
    const QStringList queries{"a", "an", "ana", "ana ", "ana l", "+55", "+5511", "9", "example", "zz"};
    lettra::ContactListModel model;
    int i = 0;
    for (auto _ : state) {
        const QString& q = queries.at(i++ % queries.size());
        model.setList(book, lettra::contacts::display(book, keys, QStringLiteral("email"), q));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ContactsKeystroke10k)->Unit(benchmark::kMillisecond);

// The whole list without a query (the first paint's work, and clearing the search).
void BM_ContactsAllSections10k(benchmark::State& state) {
    const QList<lettra::Contact> book = benchContacts(10000);
    const QList<lettra::contacts::ContactKeys> keys = lettra::contacts::keysOf(book);
    lettra::ContactListModel model;
    for (auto _ : state) {
        model.setList(book, lettra::contacts::display(book, keys, QStringLiteral("all"), QString()));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ContactsAllSections10k)->Unit(benchmark::kMillisecond);

// Working out the keys once per load.
void BM_ContactsKeys10k(benchmark::State& state) {
    const QList<lettra::Contact> book = benchContacts(10000);
    for (auto _ : state) benchmark::DoNotOptimize(lettra::contacts::keysOf(book).size());
}
BENCHMARK(BM_ContactsKeys10k)->Unit(benchmark::kMillisecond);

// Reading the reply: the body's JSON, then the records.
void BM_DecodeContactsAll2000With500Photos(benchmark::State& state) {
    QJsonArray list;
    for (const QJsonObject& o : benchBook(2000, 500)) list.append(o);
    // The counts follow from i % 7 in benchBook: of 2,000 contacts, 0, 7, up to 1995 make 286 in
    // "dorvex" and leave 1,714 in "personal". They are written by hand, so they must change with
    // the book's size.
    const QByteArray body = QJsonDocument(QJsonObject{{"contacts", list}, {"counts", QJsonObject{{"personal", 1714}, {"dorvex", 286}}}}).toJson(QJsonDocument::Compact);
    state.counters["bytes"] = double(body.size());
    for (auto _ : state) {
        const std::optional<QJsonObject> reply = lettra::Api::decodeBody(body);
        QList<lettra::Contact> contacts;
        const QJsonArray items = reply->value(QStringLiteral("contacts")).toArray();
        contacts.reserve(items.size());
        for (const QJsonValue& v : items)
            if (v.isObject()) contacts.append(lettra::Contact::fromJson(v.toObject()));
        benchmark::DoNotOptimize(contacts.size());
    }
}
BENCHMARK(BM_DecodeContactsAll2000With500Photos)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must be set before the QApplication is made, as its constructor picks the platform plugin;
    // offscreen lets the run do without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
