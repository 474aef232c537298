#pragma once

#include "core/clock.h"
#include "server/api/api_actions.h"
#include "server/store/server_store.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoroTask>

// The calendars an account connected to the server directly (`source add`): each feed fetched
// every five minutes through the calendar-feed library (conditional requests, its limits, the
// last good copy on disk), read with the same rules as every calendar source, and its video
// meetings handed to the schedule by the selection the desktop applies by default. A feed that
// fails keeps its last meetings; the health report names why it failed.
class SourceFetcher final : public QObject {
    Q_OBJECT
public:
    static constexpr int intervalMilliseconds = 5 * 60 * 1000;
    // How far ahead a feed's meetings are read.
    static constexpr double horizon = 14 * 86'400;

    SourceFetcher(ServerStore& store, const Clock& clock, QString copyFolder, ApiActions& actions,
                  QObject* parent = nullptr);

    void start();
    // Every source once, one after another.
    QCoro::Task<> fetchAll();

private:
    struct Validators {
        QByteArray etag;
        QByteArray lastModified;
    };

    QCoro::Task<> fetch(ServerStore::SourceEntry source);

    ServerStore& m_store;
    const Clock& m_clock;
    const QString m_copyFolder;
    ApiActions& m_actions;
    QNetworkAccessManager m_network;
    QTimer m_timer;
    bool m_fetching = false;
    QHash<QString, Validators> m_validators;
};
