#pragma once
// Switches the UI language for the texts that follow.
#include "core/text/app_lang.h"

namespace quilta::test {

inline void useLang(const QString& code) { AppLang::code().set(code); }

}  // namespace quilta::test
