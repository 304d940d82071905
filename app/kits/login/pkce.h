#pragma once
// The PKCE pair of one browser sign-in: a verifier made from 32 secure random bytes, a state
// from 24, both base64url without padding; the challenge is the S256 transform of the verifier.
#include "app_export.h"

#include <QtCore/QString>

namespace quilta {

class QUILTA_APP_EXPORT VarenoPkce {
public:
    static VarenoPkce create();
    // A pair with given parts (for checks against known values).
    static VarenoPkce fromParts(QString verifier, QString state) { return VarenoPkce(std::move(verifier), std::move(state)); }

    const QString& verifier() const { return verifier_; }
    const QString& state() const { return state_; }
    // base64url(SHA-256(verifier)) without padding, 43 characters.
    QString challenge() const;
    static QString challengeOf(const QString& verifier);

private:
    VarenoPkce(QString verifier, QString state) : verifier_(std::move(verifier)), state_(std::move(state)) {}
    QString verifier_;
    QString state_;
};

}  // namespace quilta
