#pragma once

#include "agendafetch/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace agendafetch {

// One node of a parsed property list, borrowed from its PropertyList; a null node stands for a
// missing member.
class PropertyNode {
public:
    enum class Kind { array, dictionary, uid, scalar };

    PropertyNode() = default;
    explicit PropertyNode(void* node) : m_node(node) {}

    [[nodiscard]] explicit operator bool() const { return m_node != nullptr; }
    [[nodiscard]] Kind kind() const;

    // Dictionaries: the member under `key`, or a null node.
    [[nodiscard]] PropertyNode member(const char* key) const;
    // Dictionaries: every member in stored order; nullopt when a key is not valid UTF-8.
    [[nodiscard]] std::optional<std::vector<std::pair<std::string, PropertyNode>>> members() const;
    // Arrays: every item in order.
    [[nodiscard]] std::vector<PropertyNode> items() const;
    // UIDs: the referenced index.
    [[nodiscard]] std::uint64_t uid() const;
    // Booleans, integers, reals, text, data and dates as plain data (null for anything else);
    // nullopt for text that is not valid UTF-8.
    [[nodiscard]] std::optional<Value> scalar() const;

private:
    void* m_node = nullptr;
};

// A binary or XML property list parsed with libplist and freed with it. Parsing refuses what
// exceeds the structural limits of property_list_guard.h before libplist sees it.
class PropertyList {
public:
    [[nodiscard]] static std::optional<PropertyList> parse(std::string_view bytes);

    PropertyList(PropertyList&& other) noexcept : m_root(std::exchange(other.m_root, nullptr)) {}
    PropertyList& operator=(PropertyList&& other) noexcept;
    PropertyList(const PropertyList&) = delete;
    PropertyList& operator=(const PropertyList&) = delete;
    ~PropertyList();

    [[nodiscard]] PropertyNode root() const { return PropertyNode(m_root); }

private:
    explicit PropertyList(void* root) : m_root(root) {}

    void* m_root = nullptr;
};

} // namespace agendafetch
