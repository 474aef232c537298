/*
 * Turns property list bytes into a libplist tree and its nodes into plain values.
 * PropertyList::parse() checks the limits before libplist builds the tree, and the resulting
 * PropertyList owns it. PropertyNode only borrows from that tree, so a node must not outlive its
 * list. Callers ask kind() first and then use members(), items(), uid() or scalar() to match.
 */
#include "agendafetch/property_list.h"

#include "agendafetch/property_list_guard.h"
#include "agendafetch/utf8_text.h"

#include <plist/plist.h>

#include <bit>
#include <cstdlib>
#include <memory>

namespace agendafetch {

namespace {

// libplist hands out keys, text, data and iterators as C allocations that the caller must release
// with free(), not delete.
struct CFree {
    void operator()(void* memory) const { std::free(memory); }
};
using CString = std::unique_ptr<char, CFree>;

// Takes ownership of `raw`, so it is freed on every path. A null pointer and invalid UTF-8 both
// give nullopt.
std::optional<std::string> utf8_text(char* raw) {
    const CString owned(raw);
    if (!owned) {
        return std::nullopt;
    }
    std::string text(owned.get());
    if (!is_valid_utf8(text)) {
        return std::nullopt;
    }
    return text;
}

} // namespace

PropertyNode::Kind PropertyNode::kind() const {
    switch (plist_get_node_type(m_node)) {
    case PLIST_ARRAY:
        return Kind::array;
    case PLIST_DICT:
        return Kind::dictionary;
    case PLIST_UID:
        return Kind::uid;
    default:
        return Kind::scalar;
    }
}

// The type is checked first, so asking a node that is not a dictionary gives a null node, just as
// an absent key does.
PropertyNode PropertyNode::member(const char* key) const {
    return PropertyNode(plist_get_node_type(m_node) == PLIST_DICT ? plist_dict_get_item(m_node, key)
                                                                  : nullptr);
}

std::optional<std::vector<std::pair<std::string, PropertyNode>>> PropertyNode::members() const {
    std::vector<std::pair<std::string, PropertyNode>> result;
    result.reserve(plist_dict_get_size(m_node));
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(m_node, &iterator);
    const std::unique_ptr<void, CFree> ownedIterator(iterator);
    for (;;) {
        char* rawKey = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(m_node, iterator, &rawKey, &item);
        std::optional<std::string> key = utf8_text(rawKey);
        // This test must come before the one on the key: past the last member both pointers are
        // still null, and the missing key would otherwise be taken for invalid text.
        if (item == nullptr) {
            return result;
        }
        if (!key) {
            return std::nullopt;
        }
        result.emplace_back(std::move(*key), PropertyNode(item));
    }
}

std::vector<PropertyNode> PropertyNode::items() const {
    const std::uint32_t size = plist_array_get_size(m_node);
    std::vector<PropertyNode> result;
    result.reserve(size);
    plist_array_iter iterator = nullptr;
    plist_array_new_iter(m_node, &iterator);
    const std::unique_ptr<void, CFree> ownedIterator(iterator);
    for (std::uint32_t i = 0; i < size; ++i) {
        plist_t item = nullptr;
        plist_array_next_item(m_node, iterator, &item);
        result.emplace_back(item);
    }
    return result;
}

std::uint64_t PropertyNode::uid() const {
    std::uint64_t index = 0;
    plist_get_uid_val(m_node, &index);
    return index;
}

std::optional<Value> PropertyNode::scalar() const {
    switch (plist_get_node_type(m_node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t flag = 0;
        plist_get_bool_val(m_node, &flag);
        return Value(flag != 0);
    }
    case PLIST_UINT: {
        std::uint64_t bits = 0;
        // A stored -1 arrives as 18446744073709551615 and becomes -1 again.
        plist_get_uint_val(m_node, &bits);
        // Binary lists store signed 64-bit integers; the parser hands them over as unsigned.
        return Value(std::bit_cast<std::int64_t>(bits));
    }
    case PLIST_REAL: {
        double real = 0;
        plist_get_real_val(m_node, &real);
        return Value(real);
    }
    case PLIST_STRING: {
        char* raw = nullptr;
        plist_get_string_val(m_node, &raw);
        std::optional<std::string> text = utf8_text(raw);
        return text ? std::optional<Value>(Value(std::move(*text))) : std::nullopt;
    }
    case PLIST_DATA: {
        char* raw = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(m_node, &raw, &length);
        const CString owned(raw);
        // Data may hold zero bytes, so its length comes from libplist rather than from a
        // terminator, and no UTF-8 check applies.
        return Value(Value::Data{owned ? std::string(owned.get(), length) : std::string()});
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0;
        std::int32_t microseconds = 0;
        plist_get_date_val(m_node, &seconds, &microseconds);
        // Dividing by a double keeps the fraction: 10 seconds and 500000 microseconds give 10.5.
        return Value(Value::Date{seconds + microseconds / 1e6});
    }
    default:
        return Value();
    }
}

std::optional<PropertyList> PropertyList::parse(std::string_view bytes) {
    // libplist takes a 32-bit length, so a larger input would be cut short by the cast below.
    if (bytes.empty() || bytes.size() > UINT32_MAX) {
        return std::nullopt;
    }
    const auto length = static_cast<std::uint32_t>(bytes.size());
    const bool binary = plist_is_binary(bytes.data(), length) != 0;
    // The guard has to match the format; whatever is not recognised as binary goes through the XML
    // check.
    if (binary ? !binary_property_list_within_limits(bytes)
               : !xml_property_list_within_limits(bytes)) {
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), length, &root);
    if (root == nullptr) {
        return std::nullopt;
    }
    return PropertyList(root);
}

PropertyList& PropertyList::operator=(PropertyList&& other) noexcept {
    // Without this test, assigning a list to itself would free the tree it is about to keep.
    if (this != &other) {
        plist_free(m_root);
        m_root = std::exchange(other.m_root, nullptr);
    }
    return *this;
}

// Every node borrowed from this list dangles from here on. A moved-from list holds null and frees
// nothing.
PropertyList::~PropertyList() {
    plist_free(m_root);
}

} // namespace agendafetch
