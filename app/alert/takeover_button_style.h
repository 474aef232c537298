#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The three looks of the takeover's buttons, from the loudest to the quietest.
namespace TakeoverButtonStyle {
Q_NAMESPACE
QML_ELEMENT

enum Kind { Primary, Secondary, Quiet };
Q_ENUM_NS(Kind)
} // namespace TakeoverButtonStyle
