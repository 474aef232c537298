#include "app/sources/fantastical_reader.h"

#include "app/platform/resource_folder.h"
#include "app/platform/settings.h"
#include "app/sources/fantastical_access.h"
#include "app/sources/fantastical_helper_run.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include <sys/stat.h>

#include <cerrno>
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
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call. hasError tells something only after the conversion to QString below has run.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(report);
    if (reportTooLarge || utf8.hasError())
        return FantasticalReadError::helperFailed;
    // Trimming lets a report that ends in a newline, such as "access_denied" plus a line break,
    // still match.
    const QString word = text.trimmed();
    if (word == u"access_denied")
        return FantasticalReadError::accessDenied;
    if (word == u"database_unavailable")
        return FantasticalReadError::databaseUnavailable;
    if (word == u"unsupported_format")
        return FantasticalReadError::unsupportedFormat;
    return FantasticalReadError::helperFailed;
}

// The order decides which failure wins. A process error comes first even if the child exited with
// 0, because a child that did not get its whole input may not know the exclusions. A failed exit
// comes before oversized output, so the child's own report is what counts.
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

QString databaseIn(const std::optional<QString>& grantedFolder) {
    if (grantedFolder)
        return QDir(*grantedFolder).filePath(FantasticalAccess::databaseFileName);
    // The program's own default, which does not follow the container setting.
    return QDir(QDir::homePath())
        .filePath(QStringLiteral("Library/Group Containers/"
                                 "85C27NK92C.com.flexibits.fantastical2.mac/Database/") +
                  QLatin1StringView(FantasticalAccess::databaseFileName));
}

// Only a path with no file at all: anything else there, even one this process may not look at, is
// the program's to judge.
bool nothingAt(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) != 0 &&
           (errno == ENOENT || errno == ENOTDIR);
}

// A read that ends before anything is started.
QCoro::Task<ReadResult> failedAtOnce(FantasticalReadError error) {
    co_return FantasticalReadFailure{error};
}

// Holds only values, so the caller's objects may be gone by the time it resumes.
QCoro::Task<ReadResult> runHelper(FantasticalHelperRun::Setup setup) {
    // The coroutine frame owns the run, so destroying the suspended task destroys the run, which
    // kills a child still running.
    const auto run = std::make_unique<FantasticalHelperRun>(std::move(setup));
    run->start();
    // A start failure can emit ended inside start(), before anything awaits it; waiting then would
    // never finish.
    if (!run->hasEnded())
        co_await qCoro(run.get(), &FantasticalHelperRun::ended);
    co_return resultOf(run->outcome());
}

} // namespace

QString helperPath() {
    return ResourceFolder::path() + QStringLiteral("/agendafetch/agendafetch");
}

QString databasePath(const Settings& settings) {
    return databaseIn(FantasticalAccess::grantedFolder(settings));
}

QCoro::Task<ReadResult> read(const Settings& settings, QStringList excluded) {
    return read(settings, std::move(excluded), helperPath(), timeLimit);
}

QCoro::Task<ReadResult> read(const Settings& settings, QStringList excluded, QString helper,
                             std::chrono::milliseconds limit) {
    const QFileInfo program(helper);
    if (!program.isFile() || !program.isExecutable())
        return failedAtOnce(FantasticalReadError::helperMissing);

    const std::optional<QString> folder = FantasticalAccess::grantedFolder(settings);
    const QString database = databaseIn(folder);
    // Where no file could be the cache, the program could only fail to open it. That answer is
    // given without starting it: on a desktop that never had Fantastical, its start at every
    // refresh cost nearly as much as the application's own waiting.
    if (nothingAt(database))
        return failedAtOnce(FantasticalReadError::databaseUnavailable);
    // Without a grant the program finds its default place itself.
    QStringList arguments;
    if (folder)
        arguments.append(database);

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
