/*
 * Checks that a callback given to MemoryRelease::afterDestruction runs once, and only after the
 * listed objects and their children are destroyed. Guarded pointers in a small fixture show what
 * is still alive when the callback fires. An empty list must never fire it.
 */
#include "app/alert/memory_release.h"

#include "testing/bounded_wait.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;

// Two closed panels, each holding a view as its child, as the alert's windows do.
struct ClosedPanels {
    ClosedPanels() {
        for (int i = 0; i < 2; ++i) {
            auto* panel = new QObject;
            panels.emplace_back(panel);
            views.emplace_back(new QObject(panel));
        }
    }
    ~ClosedPanels() {
        // A QPointer turns null once its object is destroyed, so panels a test has already deleted
        // become a harmless delete of null here, and only leftovers are freed.
        for (const QPointer<QObject>& panel : panels)
            delete panel;
    }
    std::vector<QObject*> objects() const { return {panels[0], panels[1]}; }
    bool anyAlive() const {
        for (const auto* list : {&panels, &views})
            for (const QPointer<QObject>& object : *list)
                if (object)
                    return true;
        return false;
    }

    std::vector<QPointer<QObject>> panels;
    std::vector<QPointer<QObject>> views;
};

TEST(MemoryReleaseTest, RunsOnceAfterTheLastObjectAndItsChildrenAreGone) {
    ClosedPanels closed;
    int releases = 0;
    bool aliveAtRelease = true;
    MemoryRelease::afterDestruction(closed.objects(), [&] {
        ++releases;
        aliveAtRelease = closed.anyAlive();
    });

    delete closed.panels[0];
    runFor(50ms);
    EXPECT_EQ(releases, 0) << "one panel is still there";

    closed.panels[1]->deleteLater();
    // deleteLater only posts an event, and processEvents called outside a running event loop does
    // not deliver that kind, so it is sent explicitly before waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(runUntil([&] { return releases > 0; }));
    EXPECT_FALSE(aliveAtRelease) << "released while a panel or a view still held its memory";
    runFor(50ms);
    EXPECT_EQ(releases, 1);
}

TEST(MemoryReleaseTest, NothingClosedReleasesNothing) {
    int releases = 0;
    MemoryRelease::afterDestruction({}, [&] { ++releases; });
    runFor(50ms);
    EXPECT_EQ(releases, 0);
}

} // namespace
