#include "model_harness.h"

#include "app/sources/calendar_file_reader.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QThreadPool>

#include <memory>

namespace {

// Keeps every thread of the shared pool busy until released, so that work handed to the pool
// (the calendar store's read) waits for as long as the test needs. The tasks share the gate with
// the test: one still waking up after release must not touch a semaphore that is already gone.
class BusyPool {
public:
    BusyPool()
        : m_threads(QThreadPool::globalInstance()->maxThreadCount()),
          m_gates(std::make_shared<Gates>()) {
        for (int i = 0; i < m_threads; ++i) {
            QThreadPool::globalInstance()->start([gates = m_gates] {
                gates->started.release();
                gates->open.acquire();
            });
        }
        m_gates->started.acquire(m_threads);
    }
    ~BusyPool() { release(); }
    void release() {
        if (!m_released)
            m_gates->open.release(m_threads);
        m_released = true;
    }

private:
    struct Gates {
        QSemaphore started;
        QSemaphore open;
    };
    const int m_threads;
    const std::shared_ptr<Gates> m_gates;
    bool m_released = false;
};

using ModelOnTime = ModelTest;

TEST_F(ModelOnTime, AnAlertNoDisplayCanShowStaysSilentAndHoldsNothingBack) {
    const double begins = T0 + 300;
    const Meeting first = videoMeeting(QStringLiteral("first"), begins, QStringLiteral("First"));
    const Meeting second =
        videoMeeting(QStringLiteral("second"), begins + 10, QStringLiteral("Second"));
    m_fantastical->snapshot = snapshotOf({first, second});
    FakePushover& phone = pushover();
    start();

    m_panels->refuse = true;
    ASSERT_TRUE(tickAt(begins - 60));
    EXPECT_FALSE(model().alertVisible());
    EXPECT_FALSE(model().overlay().eventID().has_value());
    EXPECT_EQ(*m_sounds, 0);
    EXPECT_FALSE(model().records().value(first.id).acknowledged);
    // The phone still rings: nobody saw the screen alert.
    EXPECT_TRUE(eventually([&] { return !phone.messages().empty(); }));
    // Retried every pass, an alert that is not up leaves the ledger alone.
    EXPECT_EQ(model().records().value(first.id).shownAt, 0);
    ASSERT_TRUE(QFile::remove(ledgerPath()) || !QFile::exists(ledgerPath()));
    for (double pass = 1; pass <= 3; ++pass)
        ASSERT_TRUE(tickAt(begins - 60 + pass / 4));
    EXPECT_FALSE(QFile::exists(ledgerPath()));

    // Once a display takes panels again, the alert goes up at the next pass.
    m_panels->refuse = false;
    ASSERT_TRUE(tickAt(begins - 59));
    ASSERT_EQ(m_panels->opens, 1);
    EXPECT_EQ(model().records().value(first.id).shownAt, begins - 59);
    EXPECT_EQ(model().overlay().eventID(), first.id);
    EXPECT_EQ(*m_sounds, 1);

    m_panels->acknowledge();
    ASSERT_TRUE(eventually([&] { return !model().overlay().eventID().has_value(); }));
    ASSERT_TRUE(tickAt(begins - 50));
    EXPECT_EQ(model().overlay().eventID(), second.id);
}

// Passes come once an hour here: an alert falling due between two of them is put on screen at its
// moment all the same, as it would be between two passes a second apart.
TEST_F(ModelOnTime, AnAlertDueBetweenTwoPassesGoesUpAtItsMoment) {
    const double begins = T0 + 600;
    const Meeting meeting = videoMeeting(QStringLiteral("due"), begins);
    m_fantastical->snapshot = snapshotOf({meeting});
    start();

    ASSERT_TRUE(tickAt(begins - 60.3));
    ASSERT_FALSE(model().overlay().eventID().has_value());
    // The moment comes with no pass.
    m_clock->set(begins - 60);
    ASSERT_TRUE(eventually([&] { return model().overlay().eventID() == meeting.id; }));
    EXPECT_EQ(model().records().value(meeting.id).shownAt, begins - 60);
}

// The production pass interval with the real local store: while the store is being read, the
// passes go on, and a meeting falling due meanwhile is put on screen at its time.
TEST_F(ModelOnTime, PassesRunOnTimeWhileTheCalendarStoreIsRead) {
    const QString store = m_folder.filePath(QStringLiteral("calendars/work"));
    ASSERT_TRUE(QDir().mkpath(store));
    for (int i = 0; i < 20; ++i) {
        QFile file(store + QStringLiteral("/%1.ics").arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:e" +
                   QByteArray::number(i) +
                   "\r\nDTSTART:20300101T100000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY\r\n"
                   "END:VEVENT\r\nEND:VCALENDAR\r\n");
    }
    services.settings->setCalendarRoots({store});
    services.calendar = std::make_unique<CalendarFileReader>(*services.settings, *services.clock);
    m_calendar = nullptr;
    services.tickInterval = std::chrono::seconds(1);

    const double begins = T0 + 600;
    const Meeting meeting = videoMeeting(QStringLiteral("due"), begins);
    m_fantastical->snapshot = snapshotOf({meeting});
    start();
    ASSERT_TRUE(model().calendarAccess());
    ASSERT_FALSE(model().overlay().eventID().has_value());

    const int reads = m_fantastical->reads;
    BusyPool busy;
    // Due on screen, and the last refresh old enough for the next pass to start one.
    m_clock->set(begins - 60);
    ASSERT_TRUE(eventually([&] { return model().overlay().eventID() == meeting.id; },
                           std::chrono::seconds(10)));
    EXPECT_TRUE(model().isRefreshing());
    // Fantastical is asked beside the store, not after it.
    EXPECT_EQ(m_fantastical->reads, reads + 1);

    busy.release();
    EXPECT_TRUE(eventually([&] { return !model().isRefreshing(); }));
    EXPECT_EQ(m_fantastical->reads, reads + 1);
}

} // namespace
