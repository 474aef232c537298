/*
 * Drives one daemon-side transaction as a coroutine, with a receiver object gathering its D-Bus
 * signals into a single outcome. While the coroutine is suspended the receiver fills that outcome,
 * and the daemon's finish, its disappearance or the deadline wakes it. The signal connections must
 * exist before the method call, and the deadline starts once the daemon has accepted that call. A
 * bus error during setup returns early with an outcome of its own.
 */
#include "app/shell/packagekit_transaction.h"

#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// Receives the transaction's signals; QtDBus delivers them to slots named by signature.
class TransactionSignals final : public QObject {
    Q_OBJECT

public:
    PackageKitOutcome outcome;
    bool done = false;

public Q_SLOTS:
    void package(uint info, const QString& id, const QString& summary) {
        outcome.packages.append({info, id, summary});
    }
    // Does not end the wait: the outcome keeps the error until the finish signal arrives, which
    // also brings the exit status.
    void errorCode(uint code, const QString& details) {
        outcome.errorCode = code;
        outcome.errorDetails = details;
    }
    void finish(uint exit, uint) {
        outcome.exit = exit;
        end();
    }
    void vanish() {
        outcome.busError = QStringLiteral("org.freedesktop.DBus.Error.NoReply");
        end();
    }
    void expire() {
        outcome.busError = PackageKitTransaction::timedOut;
        end();
    }

Q_SIGNALS:
    void ended();

private:
    // Finish, disappearance and deadline can follow one another, so the flag lets the first of
    // them emit the signal and later ones emit nothing.
    void end() {
        if (done)
            return;
        done = true;
        Q_EMIT ended();
    }
};

QDBusMessage transactionCall(const QString& path, const QString& method,
                             const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(PackageKit::service, path,
                                                       PackageKit::transactionInterface, method);
    call.setArguments(arguments);
    return call;
}

} // namespace

namespace PackageKitTransaction {

// The arguments are taken by value because the coroutine's frame must own them across each
// suspension; references could dangle once the caller moves on.
QCoro::Task<PackageKitOutcome> run(QDBusConnection bus, QString method, QVariantList arguments,
                                   bool interactive, std::chrono::milliseconds deadline) {
    PackageKitOutcome failed;
    const QDBusMessage create =
        QDBusMessage::createMethodCall(PackageKit::service, PackageKit::path, PackageKit::interface,
                                       QStringLiteral("CreateTransaction"));
    const QDBusPendingReply<QDBusObjectPath> created = co_await bus.asyncCall(create);
    if (created.isError()) {
        failed.busError = created.error().name();
        co_return failed;
    }
    // The daemon gives each transaction its own object path, so the connections below receive this
    // transaction's signals and no other's.
    const QString path = created.value().path();

    // Listening starts before the transaction is asked to do anything, so no report is missed.
    auto receiver = std::make_unique<TransactionSignals>();
    const auto listen = [&](const char* name, const char* slot) {
        bus.connect(PackageKit::service, path, PackageKit::transactionInterface,
                    QString::fromLatin1(name), receiver.get(), slot);
    };
    listen("Package", SLOT(package(uint, QString, QString)));
    listen("ErrorCode", SLOT(errorCode(uint, QString)));
    listen("Finished", SLOT(finish(uint, uint)));
    // A daemon that crashes or quits never finishes its transactions.
    QDBusServiceWatcher watcher(PackageKit::service, bus,
                                QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, receiver.get(),
                     &TransactionSignals::vanish);

    QStringList hints;
    // The two hints are opposites: interactive=true goes with background=false, and
    // interactive=false with background=true.
    hints << (interactive ? QStringLiteral("interactive=true")
                          : QStringLiteral("interactive=false"))
          << (interactive ? QStringLiteral("background=false") : QStringLiteral("background=true"));
    // The list is appended as one QVariant, so SetHints gets a single string-array argument rather
    // than one argument per hint.
    const QDBusMessage hintCall =
        transactionCall(path, QStringLiteral("SetHints"), QVariantList() << hints);
    const QDBusPendingReply<> hinted = co_await bus.asyncCall(hintCall);
    if (hinted.isError()) {
        failed.busError = hinted.error().name();
        co_return failed;
    }
    const QDBusMessage methodCall = transactionCall(path, method, arguments);
    const QDBusPendingReply<> called = co_await bus.asyncCall(methodCall);
    if (called.isError()) {
        failed.busError = called.error().name();
        co_return failed;
    }
    // The finish signal may already have arrived while the method's reply was awaited. Its
    // emission is then past, and waiting for another would never end.
    if (!receiver->done) {
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, receiver.get(), &TransactionSignals::expire);
        limit.start(deadline);
        co_await qCoro(receiver.get(), &TransactionSignals::ended);
        // A vanished daemon leaves another error name here and has nothing to cancel. The reply to
        // Cancel is not awaited, so the caller gets its timeout at once.
        if (receiver->outcome.busError == timedOut)
            bus.asyncCall(transactionCall(path, QStringLiteral("Cancel"), {}));
    }
    co_return std::move(receiver->outcome);
}

} // namespace PackageKitTransaction

#include "packagekit_transaction.moc"
