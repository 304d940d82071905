#pragma once
// Not compiled: the office plain-includes check must refuse this folder.
#include <QtGui/QImage>
