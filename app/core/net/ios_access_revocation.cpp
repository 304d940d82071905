/*
 * Hands a token to the listeners through one shared object, made on first use.
 */
#include "core/net/ios_access_revocation.h"

namespace quilta {

IosAccessRevocation& IosAccessRevocation::I() {
    static IosAccessRevocation instance;
    return instance;
}

void IosAccessRevocation::report(const QString& token) { emit I().revoked(token); }

}  // namespace quilta
