#include "agendafetch/meeting.h"

#include "agendafetch/links.h"
#include "agendafetch/utf8_text.h"

#include <openssl/evp.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace agendafetch {

namespace {

bool is_short_text(const nlohmann::ordered_json& value) {
    if (!value.is_string()) {
        return false;
    }
    const std::optional<std::size_t> length = code_point_count(value.get_ref<const std::string&>());
    return length && *length <= kTitleLimit;
}

bool is_lowercase_hex_id(const std::string& id) {
    return id.size() == 64 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The number under `key`, or NaN when there is none (booleans are no numbers).
double number_or_nan(const nlohmann::ordered_json& record, const char* key) {
    const auto found = record.find(key);
    if (found == record.end() || !found->is_number()) {
        return std::nan("");
    }
    return found->get<double>();
}

bool is_absent_or_boolean(const nlohmann::ordered_json& record, const char* key) {
    const auto found = record.find(key);
    return found == record.end() || found->is_boolean();
}

} // namespace

nlohmann::ordered_json Meeting::to_json() const {
    nlohmann::ordered_json record;
    record["id"] = id;
    record["title"] = title;
    record["start"] = start;
    record["end"] = end;
    record["calendar"] = calendar;
    record["joinURL"] = joinURL ? nlohmann::ordered_json(*joinURL) : nlohmann::ordered_json();
    record["source"] = source;
    record["cancelled"] = cancelled;
    record["allDay"] = allDay;
    return record;
}

std::optional<Meeting> Meeting::parse(const nlohmann::ordered_json& record) {
    if (!record.is_object()) {
        return std::nullopt;
    }
    for (const char* key : {"id", "title", "calendar", "source"}) {
        if (!record.contains(key) || !is_short_text(record[key])) {
            return std::nullopt;
        }
    }
    const std::string& id = record["id"].get_ref<const std::string&>();
    if (!is_lowercase_hex_id(id)) {
        return std::nullopt;
    }
    const double start = number_or_nan(record, "start");
    const double end = number_or_nan(record, "end");
    if (!std::isfinite(start) || !std::isfinite(end) || !(end > start)) {
        return std::nullopt;
    }
    if (!is_absent_or_boolean(record, "cancelled") || !is_absent_or_boolean(record, "allDay")) {
        return std::nullopt;
    }
    std::optional<std::string> link;
    if (const auto found = record.find("joinURL"); found != record.end()) {
        if (found->is_string()) {
            link = found->get<std::string>();
        } else if (!found->is_null()) {
            return std::nullopt;
        }
    }
    Meeting meeting;
    meeting.id = id;
    meeting.title = record["title"].get<std::string>();
    meeting.start = start;
    meeting.end = end;
    meeting.calendar = record["calendar"].get<std::string>();
    meeting.joinURL = safe_link(link);
    meeting.source = record["source"].get<std::string>();
    meeting.cancelled = record.value("cancelled", false);
    meeting.allDay = record.value("allDay", false);
    return meeting;
}

std::optional<std::string> identity(std::string_view uid, double start) {
    if (!std::isfinite(start)) {
        return std::nullopt;
    }
    const double whole = std::trunc(start);
    const double limit = std::ldexp(1.0, 63);
    if (whole < -limit || whole >= limit) {
        return std::nullopt;
    }
    std::array<char, 24> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(),
                                       static_cast<std::int64_t>(whole));
    std::string text(uid);
    text += '|';
    text.append(digits.data(), written.ptr);

    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int digestLength = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &digestLength, EVP_sha256(), nullptr) !=
        1) {
        return std::nullopt;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string id;
    id.reserve(digestLength * 2);
    for (unsigned int i = 0; i < digestLength; ++i) {
        id += hex[digest[i] >> 4U];
        id += hex[digest[i] & 0x0FU];
    }
    return id;
}

} // namespace agendafetch
