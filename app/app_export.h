#pragma once
#include <QtCore/qglobal.h>

// Symbols of libquilta_app.so that its users (the host, tests) may reach.
#if defined(QUILTA_APP_LIBRARY)
#define QUILTA_APP_EXPORT Q_DECL_EXPORT
#else
#define QUILTA_APP_EXPORT Q_DECL_IMPORT
#endif
