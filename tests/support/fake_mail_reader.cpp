// The mail server's reading tools: document previews, published links, AI jobs and the settings
// merge with the user's automatic translation.
#include "support/fake_mail_backend.h"

#include <QtCore/QDateTime>

namespace quilta::test {

namespace {

// A one-page PDF with a line of text, small and valid.
QByteArray fakeMailPdf(const QByteArray& line) {
    // Builds the document in file order, because the cross-reference table needs the byte offset
    // of each object. Positions are therefore taken from the size of the output just before each
    // part is appended.
    QByteArray out = "%PDF-1.4\n";
    QList<int> offsets;
    auto obj = [&](const QByteArray& body) {
        // The offset is recorded first, so the list's size is also the object's number, starting
        // at 1. The calls below must keep their order, since references such as "4 0 R" depend on
        // it.
        offsets.append(int(out.size()));
        out += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    const QByteArray stream = "BT /F1 18 Tf 72 720 Td (" + line + ") Tj ET";
    obj("<< /Type /Catalog /Pages 2 0 R >>");
    obj("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    obj("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
    obj("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    obj("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int xref = int(out.size());
    // The count is one higher than the number of objects because entry 0 is the head of the free
    // list.
    out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    // Entries have a fixed width of 20 bytes, including the space before the newline. The first
    // object starts right after the 9-byte header, so its offset is written as 0000000009.
    for (int o : offsets) out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) +
           "\n%%EOF\n";
    return out;
}

}  // namespace

std::optional<Reply> FakeMailBackend::readerRoute(const RecordedRequest& r, const QString& path) {
    const bool isGet = r.method == "GET";
    const QJsonObject body = r.json.toObject();
    if (isGet && path.startsWith(QLatin1String("attachment/")) && path.endsWith(QLatin1String("/preview"))) {
        ++previewRequests;
        // The key joins the second path segment and the part: attachment/42/preview with part=2
        // gives "42|2". Both preview maps use this form.
        const QString key = path.section(QLatin1Char('/'), 1, 1) + QLatin1Char('|') + r.queryValue(QStringLiteral("part"));
        if (previewStatus.contains(key)) {
            const int status = previewStatus.value(key);
            // A status of 0 stands for a successful reply with an empty body. Entries aren't
            // removed after use, so they apply to repeated requests too.
            if (status == 0) return Reply::text(QByteArray(), "application/pdf");
            return Reply::error(status, QStringLiteral("preview_failed"), status == 503 ? QStringLiteral("Preview service is busy") : QString());
        }
        return Reply::text(previewBytes.value(key, fakeMailPdf("Preview of " + r.queryValue(QStringLiteral("filename")).toUtf8())),
                           "application/pdf");
    }
    if (!isGet && path == QLatin1String("share")) {
        // Recorded before the failure check, so refused requests are counted as well.
        shareRequests.append(body);
        if (shareStatus > 0) {
            const int status = shareStatus;
            // Reset before replying, so a set failure hits one request and the next one succeeds.
            shareStatus = 0;
            return Reply::error(status, QStringLiteral("share_failed"));
        }
        const int hours = body.value(QStringLiteral("ttlHours")).toInt();
        const QString expires = QDateTime::currentDateTimeUtc().addSecs(qint64(hours) * 3600).toString(Qt::ISODate);
        // The link's number follows from the request count: the first request gives 107919.
        // hasPassword reflects whether the key is present, even if its value is empty.
        return Reply::json(QJsonObject{{QStringLiteral("url"), QStringLiteral("https://mail.vareno.example/s/%1").arg(shareRequests.size() * 7919 + 100000)},
                                       {QStringLiteral("expiresAt"), expires},
                                       {QStringLiteral("hasPassword"), body.contains(QStringLiteral("password"))}});
    }
    // Jobs are used only while aiJobPolls is positive; otherwise the request goes unanswered here.
    if (!isGet && path == QLatin1String("ai") && aiJobPolls > 0) {
        ++aiRequests_;
        const QString target = body.value(QStringLiteral("target")).toString();
        const QString action = body.value(QStringLiteral("action")).toString();
        const QString thread = body.value(QStringLiteral("thread")).toString();
        const QString first = thread.section(QLatin1Char('\n'), 0, 0);
        QString text;
        if (action == QLatin1String("summarize")) text = QStringLiteral("**Summary:** %1").arg(first);
        else if (action == QLatin1String("translate")) text = QStringLiteral("[%1] %2").arg(target, first);
        else text = QStringLiteral("Hello,\n\nThank you for your message. %1\n\nBest regards").arg(body.value(QStringLiteral("instruction")).toString());
        const QString job = QStringLiteral("job-%1").arg(aiRequests_);
        // The result is ready at once but held back for the number of polls set at this moment;
        // later changes to aiJobPolls don't affect this job.
        aiJobsLeft_.insert(job, aiJobPolls);
        aiJobResults_.insert(job, QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("text"), text}, {QStringLiteral("engine"), QStringLiteral("fake-ai")}});
        return Reply::json(QJsonObject{{QStringLiteral("jobId"), job}});
    }
    if (isGet && path.startsWith(QLatin1String("ai/job/")) && aiJobsLeft_.contains(path.mid(7))) {
        ++aiJobRequests;
        const QString job = path.mid(7);
        // The route condition has already confirmed the key, so operator[] adds no entry and the
        // reference counts down the stored value.
        int& left = aiJobsLeft_[job];
        // With a count of 2, two polls report pending and the third returns the result. The job is
        // kept, so further polls return the same result.
        if (left > 0) {
            --left;
            return Reply::json(QJsonObject{{QStringLiteral("pending"), true}});
        }
        return Reply::json(aiJobResults_.value(job));
    }
    return std::nullopt;
}

}  // namespace quilta::test
