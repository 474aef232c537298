#pragma once

#include <QObject>

#include <functional>
#include <vector>

// Hands the heap's free pages back to the system once an alert's windows are gone. Drawing an
// alert through the GL driver takes tens of megabytes of heap, nearly all of it freed when the
// windows close; glibc keeps those pages resident among the few blocks that stay, so a program
// that shows alerts all day grew by about 20 MB an hour without holding more live memory.
namespace MemoryRelease {

// Returns every free page of the heap's arenas to the system; a no-op without glibc.
void returnFreePages();

// Runs `release` once, on the event loop's next turn after the last of `objects` was destroyed
// (their children, deleted after the destroyed signal, included). Nothing runs for no objects.
void afterDestruction(const std::vector<QObject*>& objects,
                      std::function<void()> release = &returnFreePages);

} // namespace MemoryRelease
