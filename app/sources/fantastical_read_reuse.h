#pragma once

#include "app/sources/fantastical_reader.h"
#include "app/sources/file_stamp.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class Settings;

// Hands out the last successful read of Fantastical's cache again while nothing it came from has
// changed, so a steady refresh does not decode a large cache every time. A read runs afresh when
// the database, its write-ahead log or its rollback journal changed (or appeared or went), when
// the grant or the exclusions changed, when the clock went back before the last read, and when
// that read is an hour old: the reader's window ends 14 days after it ran, and its far end must
// keep up. Failures are never kept.
class FantasticalReadReuse {
public:
    using Read = std::function<QCoro::Task<FantasticalReader::ReadResult>(QStringList excluded)>;

    // How long a read is handed out again at most.
    static constexpr double maximumAge = 3600;

    // `settings` and `clock` must outlive this.
    FantasticalReadReuse(const Settings& settings, const Clock& clock, Read read);

    [[nodiscard]] QCoro::Task<FantasticalReader::ReadResult> read(QStringList excluded);

private:
    // What a read depended on. A file that is missing has no stamp.
    struct Inputs {
        QString database;
        QStringList excluded;
        std::array<std::optional<FileStamp>, 3> files;

        bool operator==(const Inputs&) const = default;
    };
    struct Kept {
        Inputs inputs;
        double readAt = 0;
        FantasticalSnapshot snapshot;
    };

    [[nodiscard]] Inputs inputsNow(QStringList excluded) const;
    [[nodiscard]] bool stillGood(const Kept& kept, const Inputs& inputs) const;
    // Holds only values and the shared slot, so this object may be gone when the run ends.
    [[nodiscard]] static QCoro::Task<FantasticalReader::ReadResult>
    readAfresh(std::shared_ptr<std::optional<Kept>> slot,
               QCoro::Task<FantasticalReader::ReadResult> run, Inputs inputs, double startedAt);

    const Settings& m_settings;
    const Clock& m_clock;
    Read m_read;
    std::shared_ptr<std::optional<Kept>> m_kept = std::make_shared<std::optional<Kept>>();
};
