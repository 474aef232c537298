// "Quit Hourward" with the keyring's saves under way: said, waited for, or forced.
#include "app/shell/quit_after_keyring.h"

#include "app/model/model_texts.h"
#include "testing/bounded_wait.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The callbacks capture this, so an instance must stay where it was built. The plain fields come
// before quit, so they exist before it and outlive it.
struct Quitting {
    QStringList writes;
    QStringList told;
    int quits = 0;
    QuitAfterKeyring quit{{.writesUnderWay = [this] { return writes; },
                           .tell = [this](const QString& text) { told.append(text); },
                           .quit =
                               [this] {
                                   ++quits;
                               }}};
};

TEST(QuitAfterKeyring, NothingUnderWayQuitsAtOnce) {
    Quitting app;
    app.quit.request();
    EXPECT_EQ(app.quits, 1);
    EXPECT_TRUE(app.told.isEmpty());
}

TEST(QuitAfterKeyring, ASaveUnderWayIsNamedAndWaitedFor) {
    Quitting app;
    // The message names these two in the same order, as "the added meetings" and "Pushover user
    // key", not by these identifiers.
    app.writes = QStringList{QStringLiteral("manual-meetings"), QStringLiteral("pushover-user")};
    app.quit.request();
    EXPECT_EQ(app.quits, 0);
    ASSERT_EQ(app.told.size(), 1);
    EXPECT_EQ(app.told.first(),
              QStringLiteral("Hourward quits once your keyring has saved the added meetings, "
                             "Pushover user key. Unlock it, or choose Quit again to leave "
                             "without saving."));
    runFor(600ms);
    EXPECT_EQ(app.quits, 0) << "quit while a save was still under way";

    // Emptying the list notifies nobody: the quit can only follow from writesUnderWay being asked
    // again.
    app.writes.clear();
    EXPECT_TRUE(runUntil([&] { return app.quits == 1; }, 10s));
    // The wait above ends at the first quit, so a second one would only show up during this extra
    // time.
    runFor(500ms);
    EXPECT_EQ(app.quits, 1) << "quit twice";
}

TEST(QuitAfterKeyring, AskedAgainItQuitsWithoutWaiting) {
    Quitting app;
    app.writes = QStringList{QStringLiteral("manual-meetings")};
    app.quit.request();
    // The save is still listed, so this second request alone must raise the count from 0 to 1.
    app.quit.request();
    EXPECT_EQ(app.quits, 1);
    // The wait begun by the first request must not add another quit.
    runFor(500ms);
    EXPECT_EQ(app.quits, 1);
}

} // namespace
