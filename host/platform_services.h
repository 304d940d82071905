#pragma once
#include <QtCore/QStringList>

// The platform services the app library relies on, registered in this fixed order before the
// app's entry point runs. On this platform most are Qt facilities that need no set-up; the
// registry records the order and performs the few registrations that do need it.
namespace host {

QStringList platformServiceKeys();
// Runs the registrations in order; returns the keys that were registered, in order.
QStringList registerPlatformServices();

}  // namespace host
