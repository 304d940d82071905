#pragma once
// The mailbox's e-mail signature: five templates filled from the profile, the HTML source with a
// small formatting bar (or plain HTML mode), and a preview in the reader's locked-down body view
// on white (links inert), repainted 420 ms after the last change on the module's clock. Saving
// sends the source as typed, re-reads the user, bumps the revision and closes the page with the
// saved text as its result.
#include "app_export.h"
#include "mail/core/brand.h"
#include "mail/screens/settings/settings_blocks.h"

#include <QtWidgets/QWidget>

#include <memory>

class QPlainTextEdit;

namespace quilta {
class ClockTimer;
}

namespace lettra {

class MailBodyView;

struct QUILTA_APP_EXPORT SignatureTemplate {
    QString name;
    QString html;
};

class QUILTA_APP_EXPORT SignatureScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPreviewDelayMs = 420;

    explicit SignatureScreen(const Settings& settings, QWidget* parent = nullptr);
    ~SignatureScreen() override;

    // The five templates for a profile, the signed-in user and a brand.
    static QList<SignatureTemplate> templatesFor(const Settings& s, const std::optional<Me>& me, const Brand& brand);
    QList<SignatureTemplate> templates() const;
    // The preview's page around the trimmed source.
    static QString previewDocument(const QString& source);
    // Whether the page makes a web view for its preview (tests of the editing switch it off).
    static bool& webPreview();
    // The address prompt (tests answer it; empty: the dialog). None: cancelled.
    using UrlPrompt = std::function<std::optional<QString>(QWidget* parent, const QString& title, const QString& label)>;
    static UrlPrompt& urlPrompt();
    // The schemes a link may use (http, https, mailto, tel) and an image (http, https).
    static bool linkAllowed(const QString& address);
    static bool imageAllowed(const QString& address);

    QString source() const;
    void setSource(const QString& text);
    QPlainTextEdit* editor() const { return editor_; }
    bool htmlMode() const { return htmlMode_; }
    void setHtmlMode(bool on);
    int picked() const { return picked_; }
    bool saving() const { return saving_; }
    QWidget* toolbar() const { return toolbar_; }
    MailBodyView* preview() const { return preview_; }
    // The document painted last ("" before the first paint or without a web view).
    QString paintedDocument() const { return painted_; }
    int paints() const { return paints_; }

    // Asks first when the source holds more than blanks.
    void useTemplate(int index);
    void paintPreview();
    void schedulePreview();
    void wrap(const QString& open, const QString& close);
    void insert(const QString& snippet);
    std::optional<QString> askUrl(const QString& title, const QString& label);
    void link();
    void image();
    void clearFormat();
    QCoro::Task<void> save();

private:
    void applyTemplate(int index);
    void redraw();
    void restyleEditor();

    Settings settings_;
    QPlainTextEdit* editor_;
    QWidget* cards_;
    QWidget* seg_;
    QWidget* toolbar_;
    QWidget* modeNote_;
    QWidget* previewBox_;
    MailBodyView* preview_ = nullptr;
    QLabel* plainPreview_ = nullptr;
    QPushButton* save_;
    quilta::Spinner* ring_;
    std::unique_ptr<quilta::ClockTimer> debounce_;
    bool htmlMode_ = false;
    bool saving_ = false;
    int picked_ = -1;
    QString painted_;
    int paints_ = 0;
};

}  // namespace lettra
