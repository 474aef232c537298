/*
 * Counts down as objects are destroyed and, at zero, queues a callback, by default one that trims
 * the glibc heap.
 */
#include "app/alert/memory_release.h"

#include <QTimer>

#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace MemoryRelease {

void afterDestruction(const std::vector<QObject*>& objects, std::function<void()> release) {
    if (objects.empty())
        return;
    // The connections share the counter and the callback. Pointers must not be null: a null one
    // would be counted but never signal.
    const auto remaining = std::make_shared<std::size_t>(objects.size());
    const auto shared = std::make_shared<std::function<void()>>(std::move(release));
    for (QObject* object : objects) {
        QObject::connect(object, &QObject::destroyed, [remaining, shared] {
            if (--*remaining == 0)
                QTimer::singleShot(0, *shared);
        });
    }
}

void returnFreePages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace MemoryRelease
