#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace agendafetch {

struct Member;

// Plain nested data as read from a property list: what an archived object becomes once its
// references are resolved. Nothing in it names or builds a class.
class Value {
public:
    using Array = std::vector<Value>;
    // Members keep their stored order; with repeated keys the last one counts.
    using Dictionary = std::vector<Member>;
    struct Data {
        std::string bytes;
    };
    // A property-list date: seconds since 2001-01-01 00:00 UTC.
    struct Date {
        double sinceReferenceDate = 0;
    };
    // An object reference of a keyed archive: an index into its object table.
    struct Uid {
        std::uint64_t index = 0;
    };
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Data,
                                 Date, Uid, Array, Dictionary>;

    Value() = default;
    // Any of the alternatives, built in place.
    // The constraint keeps Value's own copies and moves out of this constructor, which the
    // forwarding-reference check cannot see.
    // NOLINTBEGIN(bugprone-forwarding-reference-overload)
    template <typename T>
    requires(!std::same_as<std::remove_cvref_t<T>, Value> && std::constructible_from<Storage, T&&>)
        Value(T&& value)
        : m_storage(std::forward<T>(value)) {}
    // NOLINTEND(bugprone-forwarding-reference-overload)

    [[nodiscard]] const Storage& storage() const { return m_storage; }

    [[nodiscard]] bool is_null() const { return std::holds_alternative<std::monostate>(m_storage); }
    [[nodiscard]] const std::string* text() const { return std::get_if<std::string>(&m_storage); }
    [[nodiscard]] const Array* array() const { return std::get_if<Array>(&m_storage); }
    [[nodiscard]] const Dictionary* dictionary() const {
        return std::get_if<Dictionary>(&m_storage);
    }
    [[nodiscard]] const Uid* uid() const { return std::get_if<Uid>(&m_storage); }

    // An integer or a real; booleans are not numbers here.
    [[nodiscard]] std::optional<double> number() const;

    // Truth as a loosely typed reader would see it: true, a non-zero number, or a non-empty text,
    // data, list or dictionary.
    [[nodiscard]] bool truthy() const;

    // The member under `key` of a dictionary; nullptr when absent or when this is no dictionary.
    [[nodiscard]] const Value* find(std::string_view key) const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    Storage m_storage;
};

struct Member {
    std::string key;
    Value value;

    friend bool operator==(const Member&, const Member&) = default;
};

inline bool operator==(const Value::Data& a, const Value::Data& b) {
    return a.bytes == b.bytes;
}
inline bool operator==(const Value::Date& a, const Value::Date& b) {
    return a.sinceReferenceDate == b.sinceReferenceDate;
}
inline bool operator==(const Value::Uid& a, const Value::Uid& b) {
    return a.index == b.index;
}

} // namespace agendafetch
