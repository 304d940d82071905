#pragma once
// A store header that includes the network layer above it: the folder-order check must refuse it.
#include "core/net/session.h"
