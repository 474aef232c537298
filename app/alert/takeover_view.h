#pragma once

#include "core/meeting.h"

#include <QUrl>
#include <QVariantMap>

class TakeoverEnvironment;

// Where the takeover view lives and what it is created with, for every host: the alert panels,
// the preview images and the tests.
namespace TakeoverView {

[[nodiscard]] QUrl source();
// The view's initial properties for `meeting` in `environment`.
[[nodiscard]] QVariantMap properties(const Meeting& meeting, TakeoverEnvironment& environment);

} // namespace TakeoverView
