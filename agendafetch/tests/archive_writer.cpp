/*
 * Turns test values into property-list bytes, either as they stand or first rearranged into a
 * keyed archive. For an archive, ArchiveBuilder flattens the value tree into one object table
 * whose entries refer to each other by index, and the result then takes the same path through
 * to_plist and libplist as a plain value. The small helpers at the end build and edit the
 * dictionaries that tests feed in.
 */
#include "agendafetch/tests/archive_writer.h"

#include <plist/plist.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <variant>

namespace agendafetch::testing {

namespace {

// The 11,323 days from 1970-01-01 to 2001-01-01, times 86,400 seconds.
constexpr double kAppleEpoch = 978'307'200;

// Builds a libplist tree by recursion. The caller owns the returned node; a child handed to an
// array or dictionary belongs to that container, so freeing the root frees the whole tree.
plist_t to_plist(const Value& value) {
    struct Visitor {
        plist_t operator()(std::monostate) const { return plist_new_string("$null"); }
        plist_t operator()(bool flag) const { return plist_new_bool(flag ? 1 : 0); }
        plist_t operator()(std::int64_t number) const {
            return plist_new_uint(static_cast<std::uint64_t>(number));
        }
        plist_t operator()(double number) const { return plist_new_real(number); }
        plist_t operator()(const std::string& string) const {
            // Passed as a C string, so text ends at its first NUL character.
            return plist_new_string(string.c_str());
        }
        plist_t operator()(const Value::Data& data) const {
            return plist_new_data(data.bytes.data(), data.bytes.size());
        }
        plist_t operator()(const Value::Date& when) const {
            // The cast drops the fraction: 10.75 is written as 10. Archived dates do not lose
            // theirs, because encode stores them as a real under "NS.time".
            const auto seconds = static_cast<std::int32_t>(when.sinceReferenceDate);
            return plist_new_date(seconds, 0);
        }
        plist_t operator()(const Value::Uid& uid) const { return plist_new_uid(uid.index); }
        plist_t operator()(const Value::Array& items) const {
            plist_t array = plist_new_array();
            for (const Value& item : items) {
                plist_array_append_item(array, to_plist(item));
            }
            return array;
        }
        plist_t operator()(const Value::Dictionary& members) const {
            plist_t dictionary = plist_new_dict();
            for (const Member& member : members) {
                plist_dict_set_item(dictionary, member.key.c_str(), to_plist(member.value));
            }
            return dictionary;
        }
    };
    return std::visit(Visitor{}, value.storage());
}

class ArchiveBuilder {
public:
    // Index 0 is taken by the null marker, which is what makes reference 0 mean null and the first
    // added object number 1.
    ArchiveBuilder() { m_objects.emplace_back(std::string("$null")); }

    // The root is encoded first, since that fills the object table. The table is then moved out,
    // so a builder serves for one archive only.
    Value archive(const Value& root) {
        const Value rootReference = encode(root);
        Value::Dictionary top{Member{"root", rootReference}};
        return dict({{"$version", Value(std::int64_t{100000})},
                     {"$archiver", text("NSKeyedArchiver")},
                     {"$top", Value(std::move(top))},
                     {"$objects", Value(std::move(m_objects))}});
    }

private:
    Value add(Value object) {
        m_objects.push_back(std::move(object));
        return Value(Value::Uid{m_objects.size() - 1});
    }

    // Adds a new class entry on each call, even for a name already in the table, so two arrays get
    // two separate "NSArray" entries.
    Value class_reference(const std::string& name) {
        return add(
            dict({{"$classname", text(name)}, {"$classes", Value(Value::Array{text(name)})}}));
    }

    // Returns what the parent should hold in place of the value: a reference for anything moved to
    // the table, or the value itself. A dictionary with one text member "a" becomes object 1, its
    // text object 2 and its class object 3.
    Value encode(const Value& value) {
        if (value.is_null()) {
            return Value(Value::Uid{0});
        }
        if (const auto* when = std::get_if<Value::Date>(&value.storage())) {
            const Value classReference = class_reference("NSDate");
            return add(
                dict({{"NS.time", Value(when->sinceReferenceDate)}, {"$class", classReference}}));
        }
        if (value.text() != nullptr || std::holds_alternative<Value::Data>(value.storage())) {
            return add(value);
        }
        if (const Value::Array* items = value.array()) {
            Value::Array encoded;
            for (const Value& item : *items) {
                encoded.push_back(encode(item));
            }
            // Unlike a dictionary, an array is added after its items and its class, so its own
            // index is the highest of the group.
            const Value classReference = class_reference("NSArray");
            return add(
                dict({{"NS.objects", Value(std::move(encoded))}, {"$class", classReference}}));
        }
        if (const Value::Dictionary* members = value.dictionary()) {
            // Reserve the object's place first so a parent comes before its children.
            Value reference = add(Value());
            Value::Dictionary encoded;
            for (const Member& member : *members) {
                encoded.push_back(Member{member.key, encode(member.value)});
            }
            encoded.push_back(Member{"$class", class_reference("FCArchivedObject")});
            // The slot is looked up again by index because encoding the members may have grown the
            // table and moved its elements.
            m_objects[std::get<Value::Uid>(reference.storage()).index] = Value(std::move(encoded));
            return reference;
        }
        // Numbers, booleans and ready-made UIDs stay inline.
        return value;
    }

    Value::Array m_objects;
};

} // namespace

std::string property_list_bytes(const Value& value, PlistFormat format) {
    // Frees the tree on every way out, including the throw below.
    const std::unique_ptr<void, decltype(&plist_free)> root(to_plist(value), &plist_free);
    char* bytes = nullptr;
    std::uint32_t length = 0;
    if (format == PlistFormat::binary) {
        plist_to_bin(root.get(), &bytes, &length);
    } else {
        plist_to_xml(root.get(), &bytes, &length);
    }
    if (bytes == nullptr) {
        throw std::runtime_error("property list not written");
    }
    // The length is given because binary property lists contain NUL bytes.
    std::string result(bytes, length);
    std::free(bytes);
    return result;
}

std::string keyed_archive(const Value& root, PlistFormat format) {
    return property_list_bytes(ArchiveBuilder().archive(root), format);
}

Value dict(std::initializer_list<std::pair<std::string, Value>> members) {
    Value::Dictionary result;
    for (const auto& [key, value] : members) {
        result.push_back(Member{key, value});
    }
    return Value(std::move(result));
}

Value text(std::string value) {
    return Value(std::move(value));
}

Value date(double unixSeconds) {
    return Value(Value::Date{unixSeconds - kAppleEpoch});
}

// `record` must hold a dictionary, since the pointer is used unchecked. A replaced key moves to
// the end of the members, and removing an absent key changes nothing.
Value with(Value record, const std::string& key, std::optional<Value> value) {
    Value::Dictionary members = *record.dictionary();
    std::erase_if(members, [&](const Member& member) { return member.key == key; });
    if (value) {
        members.push_back(Member{key, std::move(*value)});
    }
    return Value(std::move(members));
}

} // namespace agendafetch::testing
