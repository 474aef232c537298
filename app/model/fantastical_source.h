#pragma once

#include "app/sources/fantastical_reader.h"

#include <QCoroTask>
#include <QStringList>

#include <memory>

class Clock;
class Settings;

// The primary calendar source: one read of Fantastical's cache.
class FantasticalSource {
public:
    virtual ~FantasticalSource() = default;

    [[nodiscard]] virtual QCoro::Task<FantasticalReader::ReadResult> read(QStringList excluded) = 0;

    // The reader program shipped with the application, with the folder grant from `settings`; the
    // last result is handed out again while the cache is unchanged (see FantasticalReadReuse).
    // `settings` and `clock` must outlive the source.
    [[nodiscard]] static std::unique_ptr<FantasticalSource> helper(const Settings& settings,
                                                                   const Clock& clock);
};
