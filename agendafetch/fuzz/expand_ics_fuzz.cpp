// Any bytes as an item's raw iCalendar data (compressed or not): expansion yields meetings or ends
// with a RowError, never a crash or a hang.
#include "agendafetch/failure.h"
#include "agendafetch/ics_expander.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using agendafetch::Member;
    using agendafetch::Value;
    static const Value calendar(
        Value::Dictionary{Member{"title", Value(std::string("Work"))},
                          Member{"owner", Value(std::string("me@example.com"))}});
    // 2024-03-20 12:00 UTC: seeds are written around it.
    constexpr double now = 1710936000;
    try {
        agendafetch::expand_ics(std::string_view(reinterpret_cast<const char*>(data), size),
                                calendar, now, [](agendafetch::Meeting) {});
    } catch (const agendafetch::RowError&) {
    }
    return 0;
}
