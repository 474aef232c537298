#pragma once

#include <cassert>
#include <utility>
#include <variant>

// The outcome of an operation that can fail with a known error: either a value or an error.
// Errors are small types of their own (a payload-free enum, or a struct that keeps a platform
// failure as it came); callers choose the words the user sees.
template <typename T, typename E>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& {
        assert(ok());
        return std::get<0>(m_state);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(m_state));
    }
    const E& error() const {
        assert(!ok());
        return std::get<1>(m_state);
    }

private:
    std::variant<T, E> m_state;
};

// A value-less success, so operations that only succeed or fail read the same way.
struct Done {
    bool operator==(const Done&) const = default;
};
