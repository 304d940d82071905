#pragma once
// The model of the composer's body: plain text with one style flag set (1 bold, 2 italic,
// 4 underline) and one link target per UTF-16 unit, list items as "• " and "n. " prefixes in the
// text, the small HTML that is sent, and reading such HTML back. The editor widget mirrors the
// text and draws the runs this model gives; the model knows nothing of widgets.
#include "app_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVector>

namespace lettra {

struct QUILTA_APP_EXPORT ImportedHtml {
    QString text;
    QVector<int> flags;
    QVector<QString> links;
    bool hadImages = false;
};

// One stretch of equal flags, link and input-method membership.
struct QUILTA_APP_EXPORT BodyRun {
    int start = 0;
    int length = 0;
    int flags = 0;
    QString link;
    bool composing = false;
    bool bold() const { return flags & 1; }
    bool italic() const { return flags & 2; }
    bool underline() const { return (flags & 4) || !link.isEmpty() || composing; }
};

class QUILTA_APP_EXPORT RichBodyController : public QObject {
    Q_OBJECT
public:
    static constexpr int kBold = 1;
    static constexpr int kItalic = 2;
    static constexpr int kUnderline = 4;

    explicit RichBodyController(QObject* parent = nullptr);

    const QString& text() const { return text_; }
    int selectionBase() const { return base_; }
    int selectionExtent() const { return extent_; }
    int selectionStart() const { return std::min(base_, extent_); }
    int selectionEnd() const { return std::max(base_, extent_); }
    bool hasValidSelection() const { return base_ >= 0 && extent_ >= 0; }
    const QVector<int>& flags() const { return flags_; }
    const QVector<QString>& links() const { return links_; }
    int pendingFlags() const { return pendingFlags_; }

    // An edit from outside (typing, deleting, pasting, undo): the lists follow the text.
    void setValue(const QString& text, int base, int extent);
    void setSelection(int base, int extent) { setValue(text_, base, extent); }

    bool setHtml(const QString& html);
    QString toHtml() const;
    int styleAtCursor() const;
    void toggle(int flag);
    void toggleList(bool ordered);
    void applyLink(const QString& url);
    void clearFormat();

    // The runs over [from, to) with the input method's composing range [composeFrom, composeTo)
    // (none when invalid); adjacent units with identical look share one run.
    QList<BodyRun> runs(int from, int to, int composeFrom = -1, int composeTo = -1);

    static ImportedHtml importHtml(const QString& html);
    static QString unescapeHtml(QString text);
    // 0 plain, 1 bulleted ("• "), 2 numbered ("12. ").
    static int prefixKind(const QString& line);
    static int prefixLen(const QString& line);

signals:
    // The value (text or selection) changed.
    void valueChanged();
    // Flags or links changed without a text change.
    void formatChanged();
    // The model replaced its text itself; the editor reloads it.
    void textWritten();

private:
    struct LineRange {
        int start;
        int end;
    };
    void remap(const QString& oldText, const QString& newText);
    void fit(int n);
    void write(const QString& text, QVector<int> flags, QVector<QString> links, int base, int extent);
    QList<LineRange> lines() const;
    int flagAt(int i) const { return i >= 0 && i < flags_.size() ? flags_.at(i) : 0; }
    QString inlineHtml(int from, int to) const;
    void rebuildPrefixes(const std::function<QString(int, const QString&, int)>& prefixFor);
    void stripListPrefixes(int from, int to);

    QString text_;
    int base_ = -1;
    int extent_ = -1;
    QVector<int> flags_;
    QVector<QString> links_;
    int pendingFlags_ = -1;
    bool writing_ = false;
};

}  // namespace lettra
