#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace agendafetch {

inline constexpr std::size_t kTitleLimit = 1000;

// The meeting record as the application reads it from the snapshot.
struct Meeting {
    std::string id;
    std::string title;
    double start = 0;
    double end = 0;
    std::string calendar;
    std::optional<std::string> joinURL;
    std::string source;
    bool cancelled = false;
    bool allDay = false;

    // All nine keys in record order; an absent link is written as null.
    [[nodiscard]] nlohmann::ordered_json to_json() const;

    // The JSON text of to_json(), written straight onto `out` as the snapshot's writer would
    // write the document (ASCII only). Throws InvalidJsonText for text that is not UTF-8, which a
    // validated meeting never holds.
    void append_json(std::string& out) const;

    // Validates a produced record: `id`, `title`, `calendar` and `source` are UTF-8 text of at most
    // 1000 characters, `id` is 64 lowercase hexadecimal digits, `start` and `end` are finite
    // numbers with `end` after `start`, `cancelled` and `allDay` are booleans where present, and
    // `joinURL` is text or null (and is kept only when it is a safe link). Nullopt when any fails.
    [[nodiscard]] static std::optional<Meeting> parse(const nlohmann::ordered_json& record);

    // The checks of parse() that remain once the fields have their types: what parse() gives for
    // this record's JSON form.
    [[nodiscard]] static std::optional<Meeting> validated(Meeting candidate);

    friend bool operator==(const Meeting&, const Meeting&) = default;
};

// The meeting id shared with the application: lowercase hexadecimal SHA-256 of the UTF-8 uid, "|"
// and the start's whole seconds truncated toward zero. Nullopt for a start that is not finite or
// lies outside the signed 64-bit range, which is never hashed.
[[nodiscard]] std::optional<std::string> identity(std::string_view uid, double start);

} // namespace agendafetch
