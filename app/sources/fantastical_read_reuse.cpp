/*
 * Answers a read from the kept snapshot or starts a new run and refills the slot when it succeeds.
 * Each call first stamps the files and compares them with the kept inputs. The slot is shared with
 * runs in progress, so a finishing run can still fill it.
 */
#include "app/sources/fantastical_read_reuse.h"

#include "core/clock.h"

#include <QFile>

#include <sys/stat.h>

namespace {

std::optional<FileStamp> stampOf(const QString& path) {
    struct stat info {};
    // A failed stat for whatever reason, not just a missing file, gives no stamp.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp::of(info);
}

} // namespace

FantasticalReadReuse::FantasticalReadReuse(const Settings& settings, const Clock& clock, Read read)
    : m_settings(settings), m_clock(clock), m_read(std::move(read)) {}

FantasticalReadReuse::Inputs FantasticalReadReuse::inputsNow(QStringList excluded) const {
    Inputs inputs;
    inputs.database = FantasticalReader::databasePath(m_settings);
    inputs.excluded = std::move(excluded);
    // SQLite's own names for the two journals; rows Fantastical wrote may live in either until
    // they reach the database file.
    inputs.files = {stampOf(inputs.database), stampOf(inputs.database + QStringLiteral("-wal")),
                    stampOf(inputs.database + QStringLiteral("-journal"))};
    return inputs;
}

bool FantasticalReadReuse::stillGood(const Kept& kept, const Inputs& inputs) const {
    const double age = m_clock.now() - kept.readAt;
    // Two missing databases would compare equal, so the first stamp must exist. With a read at
    // 1000, 4599 still reuses it and 4600 does not.
    return inputs.files[0] && kept.inputs == inputs && age >= 0 && age < maximumAge;
}

QCoro::Task<FantasticalReader::ReadResult> FantasticalReadReuse::read(QStringList excluded) {
    // Taken before the run, so a change made while the reader runs makes the next read run again.
    Inputs inputs = inputsNow(std::move(excluded));
    // The snapshot is a parameter, not a capture, because the coroutine frame keeps parameters
    // while the lambda object is gone after the return.
    if (*m_kept && stillGood(**m_kept, inputs))
        return [](FantasticalSnapshot snapshot) -> QCoro::Task<FantasticalReader::ReadResult> {
            co_return FantasticalReader::ReadResult(std::move(snapshot));
        }((*m_kept)->snapshot);
    // Emptied before the run, so a failure cannot leave the outdated snapshot behind.
    m_kept->reset();
    const double startedAt = m_clock.now();
    QCoro::Task<FantasticalReader::ReadResult> run = m_read(inputs.excluded);
    return readAfresh(m_kept, std::move(run), std::move(inputs), startedAt);
}

QCoro::Task<FantasticalReader::ReadResult>
FantasticalReadReuse::readAfresh(std::shared_ptr<std::optional<Kept>> slot,
                                 QCoro::Task<FantasticalReader::ReadResult> run, Inputs inputs,
                                 double startedAt) {
    FantasticalReader::ReadResult result = co_await std::move(run);
    if (result)
        *slot = Kept{std::move(inputs), startedAt, result.value()};
    co_return result;
}
