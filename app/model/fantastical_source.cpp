/*
 * Hands reads to the Fantastical reader through a private subclass that holds the settings by
 * reference and moves the caller's exclusion list on, keeping no result between reads.
 */
#include "app/model/fantastical_source.h"

namespace {

class HelperSource final : public FantasticalSource {
public:
    explicit HelperSource(const Settings& settings) : m_settings(settings) {}

    QCoro::Task<FantasticalReader::ReadResult> read(QStringList excluded) override {
        return FantasticalReader::read(m_settings, std::move(excluded));
    }

private:
    const Settings& m_settings;
};

} // namespace

std::unique_ptr<FantasticalSource> FantasticalSource::helper(const Settings& settings) {
    return std::make_unique<HelperSource>(settings);
}
