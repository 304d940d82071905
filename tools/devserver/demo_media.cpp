#include "demo_media.h"

namespace quilta::devserver {

namespace {

// A one-page PDF with a line of text, written by hand (the devserver has no PDF writer).
QByteArray demoPdf(const QByteArray& line) {
    const QByteArray stream = "BT /F1 24 Tf 72 720 Td (" + line + ") Tj ET";
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A 2x2 PNG (blue, white, white, blue).
const unsigned char kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xFD, 0xD4, 0x9A, 0x73, 0x00, 0x00, 0x00, 0x16, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x60, 0xF8, 0xFF, 0xFF, 0x3F, 0x03, 0x03, 0x03, 0x03, 0x03, 0x18, 0x00,
    0x00, 0x36, 0xE0, 0x05, 0xFC, 0x7C, 0x27, 0x6A, 0x6B, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42,
    0x60, 0x82};

}  // namespace

std::unique_ptr<quilta::test::FakeMediaHost> installDemoMedia(
    quilta::test::FakeHttpServer& chat, std::function<bool(const quilta::test::RecordedRequest&)> authorized) {
    auto media = std::make_unique<quilta::test::FakeMediaHost>(chat);
    media->setAuthorizer(std::move(authorized));
    media->addFile(QStringLiteral("welcome.pdf"), demoPdf("Welcome to the demo workspace"), "application/pdf");
    media->addFile(QStringLiteral("quarterly-plan.pdf"), demoPdf("Quarterly plan"), "application/pdf");
    media->addFile(QStringLiteral("team-photo.png"), QByteArray(reinterpret_cast<const char*>(kPng), sizeof kPng), "image/png");
    media->addFile(QStringLiteral("meeting-notes.txt"), "Agenda\n- budget\n- hiring\n", "text/plain; charset=utf-8");
    media->addFile(QStringLiteral("macro-report.docm"), "not really a document", "application/octet-stream");
    media->requireAck(QStringLiteral("macro-report.docm"));
    media->redirect(QStringLiteral("old-plan.pdf"), QUrl(media->plainUrl(QStringLiteral("quarterly-plan.pdf"))));
    return media;
}

}  // namespace quilta::devserver
