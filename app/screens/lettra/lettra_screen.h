#pragma once
// The chat application's page for the mail module (route kind "lettra", "screen:lettra"): the
// module's root view with QUILTA as its host and a Back that pops the enclosing navigator when
// it can. installLettraScreen registers the page, the module's sign-out step and its theme.
#include "app_export.h"

#include <QtWidgets/QWidget>

namespace lettra {
class LettraEmbedScreen;
}

namespace quilta {

class QUILTA_APP_EXPORT LettraScreen : public QWidget {
    Q_OBJECT
public:
    explicit LettraScreen(QWidget* parent = nullptr);
    lettra::LettraEmbedScreen* embed() const { return embed_; }
    bool hasBack() const { return hasBack_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    lettra::LettraEmbedScreen* embed_;
    bool hasBack_ = false;
};

// The page builder for "lettra", the mail sign-out step (once) and the module's theme.
QUILTA_APP_EXPORT void installLettraScreen();

}  // namespace quilta
