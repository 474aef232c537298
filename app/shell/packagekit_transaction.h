#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QVariantList>

#include <chrono>
#include <optional>

// PackageKit's numbers that this code relies on (its enumerations; bit fields are 1 << value).
namespace PackageKit {

inline const QString service = QStringLiteral("org.freedesktop.PackageKit");
inline const QString path = QStringLiteral("/org/freedesktop/PackageKit");
inline const QString interface = QStringLiteral("org.freedesktop.PackageKit");
inline const QString transactionInterface =
    QStringLiteral("org.freedesktop.PackageKit.Transaction");

// Transaction flag: refuse any package whose signature cannot be checked.
inline constexpr quint64 onlyTrusted = quint64(1) << 1;
// Filter: no restriction.
inline constexpr quint64 noFilter = quint64(1) << 1;
// Exit status of a finished transaction.
inline constexpr uint exitSuccess = 1;

} // namespace PackageKit

// One package reported by a transaction.
struct PackageKitPackage {
    uint info = 0;
    // "name;version;arch;data"
    QString id;
    QString summary;

    [[nodiscard]] QString name() const { return id.section(QLatin1Char(';'), 0, 0); }
    bool operator==(const PackageKitPackage&) const = default;
};

// How a transaction ended.
struct PackageKitOutcome {
    // The daemon could not be reached or refused the call (D-Bus error name), or vanished before
    // the transaction finished.
    std::optional<QString> busError;
    // PackageKit's error code and details, when it reported one.
    std::optional<uint> errorCode;
    QString errorDetails;
    uint exit = 0;
    QList<PackageKitPackage> packages;

    [[nodiscard]] bool succeeded() const {
        return !busError && !errorCode && exit == PackageKit::exitSuccess;
    }
};

// Runs one PackageKit transaction: creates it, gives its hints, calls `method` with `arguments`
// and collects what it reports until it finishes.
namespace PackageKitTransaction {

// A transaction still running at `deadline` is cancelled and ends with the busError
// `timedOut`: a daemon stuck on a lock or a mirror never holds the updater busy for good.
QCoro::Task<PackageKitOutcome> run(QDBusConnection bus, QString method, QVariantList arguments,
                                   bool interactive, std::chrono::milliseconds deadline);

inline const QString timedOut = QStringLiteral("org.freedesktop.DBus.Error.Timeout");

} // namespace PackageKitTransaction
