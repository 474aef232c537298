#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The colour role of a status: which palette colour a pill or an icon takes.
namespace Tone {
Q_NAMESPACE
QML_ELEMENT

enum Kind { Good, Caution, Accent, Neutral };
Q_ENUM_NS(Kind)
} // namespace Tone
