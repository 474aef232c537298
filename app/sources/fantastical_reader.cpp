#include "app/sources/fantastical_reader.h"

#include "app/platform/resource_folder.h"
#include "app/platform/settings.h"
#include "app/sources/fantastical_access.h"
#include "app/sources/fantastical_helper_run.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include <memory>

namespace FantasticalReader {

namespace {

// Only what the reader needs: HOME to find Fantastical's default folder, a fixed PATH, and the
// zone it gives to calendar times without one. Nothing else of this process leaks into it.
QProcessEnvironment readerEnvironment() {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QDir::homePath());
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Jerusalem"));
    return environment;
}

FantasticalReadError errorForReport(const QByteArray& report, bool reportTooLarge) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(report);
    if (reportTooLarge || utf8.hasError())
        return FantasticalReadError::helperFailed;
    const QString word = text.trimmed();
    if (word == u"access_denied")
        return FantasticalReadError::accessDenied;
    if (word == u"database_unavailable")
        return FantasticalReadError::databaseUnavailable;
    if (word == u"unsupported_format")
        return FantasticalReadError::unsupportedFormat;
    return FantasticalReadError::helperFailed;
}

ReadResult resultOf(const FantasticalHelperRun::Outcome& outcome) {
    if (outcome.processError)
        return FantasticalReadFailure{*outcome.processError};
    if (!outcome.succeeded)
        return FantasticalReadFailure{errorForReport(outcome.report, outcome.reportTooLarge)};
    if (outcome.outputTooLarge)
        return FantasticalReadFailure{FantasticalReadError::invalidData};
    std::optional<FantasticalSnapshot> snapshot = FantasticalSnapshot::fromJson(outcome.output);
    if (!snapshot)
        return FantasticalReadFailure{FantasticalReadError::invalidData};
    return std::move(*snapshot);
}

// Holds only values, so the caller's objects may be gone by the time it resumes.
QCoro::Task<ReadResult> runHelper(FantasticalHelperRun::Setup setup) {
    const auto run = std::make_unique<FantasticalHelperRun>(std::move(setup));
    run->start();
    if (!run->hasEnded())
        co_await qCoro(run.get(), &FantasticalHelperRun::ended);
    co_return resultOf(run->outcome());
}

} // namespace

QString helperPath() {
    return ResourceFolder::path() + QStringLiteral("/agendafetch/agendafetch");
}

QString databasePath(const Settings& settings) {
    if (const std::optional<QString> folder = FantasticalAccess::grantedFolder(settings))
        return QDir(*folder).filePath(FantasticalAccess::databaseFileName);
    // The program's own default, which does not follow the container setting.
    return QDir(QDir::homePath())
        .filePath(QStringLiteral("Library/Group Containers/"
                                 "85C27NK92C.com.flexibits.fantastical2.mac/Database/") +
                  QLatin1StringView(FantasticalAccess::databaseFileName));
}

QCoro::Task<ReadResult> read(const Settings& settings, QStringList excluded) {
    return read(settings, std::move(excluded), helperPath(), timeLimit);
}

QCoro::Task<ReadResult> read(const Settings& settings, QStringList excluded, QString helper,
                             std::chrono::milliseconds limit) {
    const QFileInfo program(helper);
    if (!program.isFile() || !program.isExecutable())
        return []() -> QCoro::Task<ReadResult> {
            co_return FantasticalReadFailure{FantasticalReadError::helperMissing};
        }();

    QStringList arguments;
    if (const std::optional<QString> folder = FantasticalAccess::grantedFolder(settings))
        arguments.append(QDir(*folder).filePath(FantasticalAccess::databaseFileName));

    return runHelper({
        .program = program.absoluteFilePath(),
        .arguments = arguments,
        .environment = readerEnvironment(),
        .input = QJsonDocument(QJsonArray::fromStringList(excluded)).toJson(QJsonDocument::Compact),
        .timeLimit = limit,
        .outputLimit = outputLimit,
    });
}

} // namespace FantasticalReader
