/*
 * Reads a Value without converting or changing what it stores. Each method looks at which
 * alternative the variant holds and answers with an empty result, not an error, when the type does
 * not fit.
 */
#include "agendafetch/value.h"

namespace agendafetch {

std::optional<double> Value::number() const {
    if (const auto* integer = std::get_if<std::int64_t>(&m_storage)) {
        // Integers beyond 2^53 in magnitude may be rounded here.
        return static_cast<double>(*integer);
    }
    if (const auto* real = std::get_if<double>(&m_storage)) {
        return *real;
    }
    return std::nullopt;
}

bool Value::truthy() const {
    struct Visitor {
        bool operator()(std::monostate) const { return false; }
        bool operator()(bool value) const { return value; }
        bool operator()(std::int64_t value) const { return value != 0; }
        bool operator()(double value) const { return value != 0; }
        bool operator()(const std::string& value) const { return !value.empty(); }
        bool operator()(const Data& value) const { return !value.bytes.empty(); }
        // Dates and references count as true even when they hold zero.
        bool operator()(const Date&) const { return true; }
        bool operator()(const Uid&) const { return true; }
        bool operator()(const Array& value) const { return !value.empty(); }
        bool operator()(const Dictionary& value) const { return !value.empty(); }
    };
    return std::visit(Visitor{}, m_storage);
}

const Value* Value::find(std::string_view key) const {
    const Dictionary* members = dictionary();
    if (members == nullptr) {
        return nullptr;
    }
    // Searching backwards makes the last of several equal keys win. The pointer refers into this
    // value, so it must not outlive it.
    for (auto it = members->rbegin(); it != members->rend(); ++it) {
        if (it->key == key) {
            return &it->value;
        }
    }
    return nullptr;
}

} // namespace agendafetch
