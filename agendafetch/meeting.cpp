/*
 * Converts meetings to and from JSON, checks their values and derives their ids. Reading goes
 * through parse, which settles the JSON types and hands a candidate to validated, which settles
 * the values; either one yields nothing on a failed check. Writing has two routes, a JSON tree and
 * text appended directly, which use the same keys in the same order and check nothing. The id is a
 * hash in the very form that validated demands.
 */
#include "agendafetch/meeting.h"

#include "agendafetch/json_text.h"
#include "agendafetch/links.h"
#include "agendafetch/utf8_text.h"

#include <openssl/evp.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>

namespace agendafetch {

namespace {

// Lets a unique_ptr release the digest context when its thread ends.
struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Counts code points rather than bytes, and a text exactly at the limit passes. A text that yields
// no count fails.
bool is_short_text(const std::string& text) {
    const std::optional<std::size_t> length = code_point_count(text);
    return length && *length <= kTitleLimit;
}

bool is_lowercase_hex_id(const std::string& id) {
    return id.size() == 64 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The number under `key`, or NaN when there is none (booleans are no numbers).
double number_or_nan(const nlohmann::ordered_json& record, const char* key) {
    const auto found = record.find(key);
    if (found == record.end() || !found->is_number()) {
        // NaN carries a missing or mistyped number on to validated, where the finiteness test
        // refuses it.
        return std::nan("");
    }
    return found->get<double>();
}

// An explicit null is refused here, although joinURL accepts one.
bool is_absent_or_boolean(const nlohmann::ordered_json& record, const char* key) {
    const auto found = record.find(key);
    return found == record.end() || found->is_boolean();
}

} // namespace

// Appends without searching for an existing key, so the keys must stay distinct. Their order is
// the output order and has to be kept in step with append_json.
nlohmann::ordered_json Meeting::to_json() const {
    nlohmann::ordered_json::object_t record;
    record.reserve(9);
    record.emplace_back("id", id);
    record.emplace_back("title", title);
    record.emplace_back("start", start);
    record.emplace_back("end", end);
    record.emplace_back("calendar", calendar);
    record.emplace_back("joinURL", joinURL ? nlohmann::ordered_json(*joinURL) : nullptr);
    record.emplace_back("source", source);
    record.emplace_back("cancelled", cancelled);
    record.emplace_back("allDay", allDay);
    return record;
}

void Meeting::append_json(std::string& out) const {
    out += "{\"id\":";
    append_json_string(out, id);
    out += ",\"title\":";
    append_json_string(out, title);
    out += ",\"start\":";
    append_json_number(out, start);
    out += ",\"end\":";
    append_json_number(out, end);
    out += ",\"calendar\":";
    append_json_string(out, calendar);
    out += ",\"joinURL\":";
    if (joinURL) {
        append_json_string(out, *joinURL);
    } else {
        out += "null";
    }
    out += ",\"source\":";
    append_json_string(out, source);
    out += cancelled ? ",\"cancelled\":true" : ",\"cancelled\":false";
    out += allDay ? ",\"allDay\":true}" : ",\"allDay\":false}";
}

std::optional<Meeting> Meeting::parse(const nlohmann::ordered_json& record) {
    if (!record.is_object()) {
        return std::nullopt;
    }
    for (const char* key : {"id", "title", "calendar", "source"}) {
        // Presence is tested first because indexing a const object with a missing key is
        // undefined.
        if (!record.contains(key) || !record[key].is_string()) {
            return std::nullopt;
        }
    }
    // A value of another type would make the value() calls below throw instead of returning
    // nothing.
    if (!is_absent_or_boolean(record, "cancelled") || !is_absent_or_boolean(record, "allDay")) {
        return std::nullopt;
    }
    Meeting candidate;
    // Absent and null both leave the link empty; any other non-string refuses the whole record.
    if (const auto found = record.find("joinURL"); found != record.end()) {
        if (found->is_string()) {
            candidate.joinURL = found->get<std::string>();
        } else if (!found->is_null()) {
            return std::nullopt;
        }
    }
    candidate.id = record["id"].get<std::string>();
    candidate.title = record["title"].get<std::string>();
    candidate.start = number_or_nan(record, "start");
    candidate.end = number_or_nan(record, "end");
    candidate.calendar = record["calendar"].get<std::string>();
    candidate.source = record["source"].get<std::string>();
    candidate.cancelled = record.value("cancelled", false);
    candidate.allDay = record.value("allDay", false);
    return validated(std::move(candidate));
}

std::optional<Meeting> Meeting::validated(Meeting candidate) {
    for (const std::string* text :
         {&candidate.id, &candidate.title, &candidate.calendar, &candidate.source}) {
        if (!is_short_text(*text)) {
            return std::nullopt;
        }
    }
    // The end must be strictly later, so a meeting of zero length is refused.
    if (!is_lowercase_hex_id(candidate.id) || !std::isfinite(candidate.start) ||
        !std::isfinite(candidate.end) || !(candidate.end > candidate.start)) {
        return std::nullopt;
    }
    // Whatever safe_link returns replaces the link; its answer never refuses the meeting.
    candidate.joinURL = safe_link(candidate.joinURL);
    return candidate;
}

// Hashes the uid, a bar and the start cut to a whole number: uid "a" at 12.9 hashes "a|12", so
// 12.1 gives the same id. The bar keeps "a1" at 2 apart from "a" at 12.
std::optional<std::string> identity(std::string_view uid, double start) {
    if (!std::isfinite(start)) {
        return std::nullopt;
    }
    const double whole = std::trunc(start);
    // 2^63 is exact as a double, while the largest 64-bit integer is not. Excluding it but
    // admitting -2^63 keeps the cast below defined.
    const double limit = std::ldexp(1.0, 63);
    if (whole < -limit || whole >= limit) {
        return std::nullopt;
    }
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    std::array<char, 24> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(),
                                       static_cast<std::int64_t>(whole));

    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int digestLength = 0;
    // The algorithm is fetched once, as looking it up takes the library's provider locks, which
    // rows decoded side by side would contend for; each thread reuses one context rather than
    // making and freeing one per meeting.
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    thread_local const std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    const char separator = '|';
    // The null tests come first, and each init starts a fresh digest, so nothing from an earlier
    // call on this thread leaks in.
    if (sha256 == nullptr || context == nullptr ||
        EVP_DigestInit_ex2(context.get(), sha256, nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), uid.data(), uid.size()) != 1 ||
        EVP_DigestUpdate(context.get(), &separator, 1) != 1 ||
        EVP_DigestUpdate(context.get(), digits.data(),
                         static_cast<std::size_t>(written.ptr - digits.data())) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &digestLength) != 1) {
        return std::nullopt;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string id;
    id.reserve(std::size_t{digestLength} * 2);
    for (unsigned int i = 0; i < digestLength; ++i) {
        // High half first: byte 0xa7 becomes "a7", and the 32 digest bytes become 64 characters.
        id += hex[digest[i] >> 4U];
        id += hex[digest[i] & 0x0FU];
    }
    return id;
}

} // namespace agendafetch
