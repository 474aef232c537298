#include "agendafetch/keyed_archive.h"

#include "agendafetch/property_list.h"

#include <cstddef>
#include <optional>

namespace agendafetch {

namespace {

// Far above any calendar record, far below what a few kilobytes of shared references could
// otherwise expand into within the depth limit.
constexpr std::size_t kResolvedValueLimit = 200'000;

class Resolver {
public:
    explicit Resolver(const Value::Array& objects) : m_objects(objects) {}

    Value resolve(const Value& value, int depth) {
        if (depth > kArchiveDepthLimit) {
            throw ArchiveFailure(ArchiveError::tooDeep);
        }
        if (++m_resolved > kResolvedValueLimit) {
            throw ArchiveFailure(ArchiveError::tooLarge);
        }
        if (const Value::Uid* reference = value.uid()) {
            if (reference->index == 0) {
                return Value();
            }
            if (reference->index >= m_objects.size()) {
                throw ArchiveFailure(ArchiveError::danglingReference);
            }
            return resolve(m_objects[reference->index], depth + 1);
        }
        if (const Value::Array* items = value.array()) {
            Value::Array resolved;
            resolved.reserve(items->size());
            for (const Value& item : *items) {
                resolved.push_back(resolve(item, depth + 1));
            }
            return Value(std::move(resolved));
        }
        if (const Value::Dictionary* members = value.dictionary()) {
            Value::Dictionary resolved;
            resolved.reserve(members->size());
            for (const Member& member : *members) {
                if (member.key != "$class") {
                    resolved.push_back(Member{member.key, resolve(member.value, depth + 1)});
                }
            }
            return Value(std::move(resolved));
        }
        return value;
    }

private:
    const Value::Array& m_objects;
    std::size_t m_resolved = 0;
};

} // namespace

Value archive(std::string_view bytes) {
    const std::optional<Value> list = read_property_list(bytes);
    if (!list) {
        throw ArchiveFailure(ArchiveError::unreadable);
    }
    const Value* objects = list->find("$objects");
    const Value* top = list->find("$top");
    const Value* root = top != nullptr ? top->find("root") : nullptr;
    if (objects == nullptr || objects->array() == nullptr || root == nullptr) {
        throw ArchiveFailure(ArchiveError::notKeyedArchive);
    }
    return Resolver(*objects->array()).resolve(*root, 0);
}

} // namespace agendafetch
