/*
 * Turns a keyed archive into plain nested values by walking from its root and putting the named
 * object in place of each reference. archive() parses the property list, checks its outer shape
 * and hands the object table to a Resolver, whose resolve() calls itself for references, array
 * items and dictionary members. Depth grows along each branch, while one counter runs through the
 * whole walk. Both limits are needed, since an object that is referenced many times is resolved
 * anew each time.
 */
#include "agendafetch/keyed_archive.h"

#include "agendafetch/property_list.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace agendafetch {

namespace {

// Far above any calendar record, far below what a few kilobytes of shared references could
// otherwise expand into within the depth limit.
constexpr std::size_t kResolvedValueLimit = 200'000;

// Builds the plain data straight from the parsed list, following references into the object
// table as it goes.
class Resolver {
public:
    explicit Resolver(std::vector<PropertyNode> objects) : m_objects(std::move(objects)) {}

    Value resolve(PropertyNode node, int depth) {
        // A reference uses up a level of its own, so the items of an array reached by reference
        // lie two levels below that reference. Levels 0 to 24 are accepted; an object that is a
        // reference to itself fails at level 25.
        if (depth > kArchiveDepthLimit) {
            throw ArchiveFailure(ArchiveError::tooDeep);
        }
        // Counted on entry for each node, so a reference and its target add two.
        if (++m_resolved > kResolvedValueLimit) {
            throw ArchiveFailure(ArchiveError::tooLarge);
        }
        switch (node.kind()) {
        case PropertyNode::Kind::uid: {
            const std::uint64_t index = node.uid();
            // Tested ahead of the bounds check, so reference 0 gives null whatever the table
            // holds.
            if (index == 0) {
                return Value();
            }
            if (index >= m_objects.size()) {
                throw ArchiveFailure(ArchiveError::danglingReference);
            }
            return resolve(m_objects[index], depth + 1);
        }
        case PropertyNode::Kind::array: {
            const std::vector<PropertyNode> items = node.items();
            Value::Array resolved;
            resolved.reserve(items.size());
            for (const PropertyNode item : items) {
                resolved.push_back(resolve(item, depth + 1));
            }
            return Value(std::move(resolved));
        }
        case PropertyNode::Kind::dictionary: {
            auto members = node.members();
            if (!members) {
                throw ArchiveFailure(ArchiveError::unreadable);
            }
            Value::Dictionary resolved;
            resolved.reserve(members->size());
            for (auto& [key, value] : *members) {
                // Skipped before it is resolved, so a class entry uses up neither limit and a
                // dangling reference in it does not fail the archive.
                if (key != "$class") {
                    Value member = resolve(value, depth + 1);
                    resolved.push_back(Member{std::move(key), std::move(member)});
                }
            }
            return Value(std::move(resolved));
        }
        case PropertyNode::Kind::scalar:
            break;
        }
        std::optional<Value> scalar = node.scalar();
        if (!scalar) {
            throw ArchiveFailure(ArchiveError::unreadable);
        }
        return std::move(*scalar);
    }

private:
    std::vector<PropertyNode> m_objects;
    std::size_t m_resolved = 0;
};

} // namespace

Value archive(std::string_view bytes) {
    const std::optional<PropertyList> list = PropertyList::parse(bytes);
    if (!list) {
        throw ArchiveFailure(ArchiveError::unreadable);
    }
    const PropertyNode objects = list->root().member("$objects");
    const PropertyNode root = list->root().member("$top").member("root");
    if (!objects || objects.kind() != PropertyNode::Kind::array || !root) {
        throw ArchiveFailure(ArchiveError::notKeyedArchive);
    }
    return Resolver(objects.items()).resolve(root, 0);
}

} // namespace agendafetch
