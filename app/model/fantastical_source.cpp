/*
 * Puts the Fantastical reader behind the source interface with a reuse layer between them, so a
 * read may be answered with the last result instead of a new reader run.
 */
#include "app/model/fantastical_source.h"

#include "app/sources/fantastical_read_reuse.h"

namespace {

class HelperSource final : public FantasticalSource {
public:
    HelperSource(const Settings& settings, const Clock& clock)
        : m_reuse(settings, clock, [&settings](QStringList excluded) {
              // The settings are captured by reference, so each run uses their current values.
              return FantasticalReader::read(settings, std::move(excluded));
          }) {}

    QCoro::Task<FantasticalReader::ReadResult> read(QStringList excluded) override {
        return m_reuse.read(std::move(excluded));
    }

private:
    FantasticalReadReuse m_reuse;
};

} // namespace

std::unique_ptr<FantasticalSource> FantasticalSource::helper(const Settings& settings,
                                                             const Clock& clock) {
    return std::make_unique<HelperSource>(settings, clock);
}
