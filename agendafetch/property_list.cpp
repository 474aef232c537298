#include "agendafetch/property_list.h"

#include "agendafetch/property_list_guard.h"
#include "agendafetch/utf8_text.h"

#include <plist/plist.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace agendafetch {

namespace {

struct PlistFree {
    void operator()(void* node) const { plist_free(node); }
};
using PlistNode = std::unique_ptr<void, PlistFree>;

struct CFree {
    void operator()(void* memory) const { std::free(memory); }
};
using CString = std::unique_ptr<char, CFree>;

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

// Recursion is bounded by the nesting limit the guards enforced before parsing.
std::optional<Value> convert(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return Value(flag != 0);
    }
    case PLIST_UINT: {
        std::uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        // Binary lists store signed 64-bit integers; the parser hands them over as unsigned.
        return Value(std::bit_cast<std::int64_t>(bits));
    }
    case PLIST_REAL: {
        double real = 0;
        plist_get_real_val(node, &real);
        return Value(real);
    }
    case PLIST_STRING: {
        char* raw = nullptr;
        plist_get_string_val(node, &raw);
        std::optional<std::string> text = utf8_text(raw);
        return text ? std::optional<Value>(Value(std::move(*text))) : std::nullopt;
    }
    case PLIST_DATA: {
        char* raw = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &raw, &length);
        const CString owned(raw);
        return Value(Value::Data{owned ? std::string(owned.get(), length) : std::string()});
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0;
        std::int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        return Value(Value::Date{seconds + microseconds / 1e6});
    }
    case PLIST_UID: {
        std::uint64_t index = 0;
        plist_get_uid_val(node, &index);
        return Value(Value::Uid{index});
    }
    case PLIST_ARRAY: {
        Value::Array items;
        const std::uint32_t size = plist_array_get_size(node);
        items.reserve(size);
        for (std::uint32_t i = 0; i < size; ++i) {
            std::optional<Value> item = convert(plist_array_get_item(node, i));
            if (!item) {
                return std::nullopt;
            }
            items.push_back(std::move(*item));
        }
        return Value(std::move(items));
    }
    case PLIST_DICT: {
        Value::Dictionary members;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        const std::unique_ptr<void, CFree> ownedIterator(iterator);
        for (;;) {
            char* rawKey = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &rawKey, &item);
            if (item == nullptr) {
                std::free(rawKey);
                break;
            }
            std::optional<std::string> key = utf8_text(rawKey);
            std::optional<Value> value = convert(item);
            if (!key || !value) {
                return std::nullopt;
            }
            members.push_back(Member{std::move(*key), std::move(*value)});
        }
        return Value(std::move(members));
    }
    case PLIST_KEY:
    case PLIST_NONE:
        break;
    }
    return Value();
}

} // namespace

std::optional<Value> read_property_list(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > UINT32_MAX) {
        return std::nullopt;
    }
    const bool binary =
        plist_is_binary(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != 0;
    if (binary ? !binary_property_list_within_limits(bytes)
               : !xml_property_list_within_limits(bytes)) {
        return std::nullopt;
    }
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
    const PlistNode root(raw);
    if (!root) {
        return std::nullopt;
    }
    return convert(root.get());
}

} // namespace agendafetch
