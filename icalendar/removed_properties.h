#pragma once

#include <set>
#include <string>
#include <string_view>

struct icalcomponent_impl;

namespace icalendar {

// The properties of one component that the parser dropped. libical removes a property whose value
// it cannot read and leaves an X-LIC-ERROR note naming it in its place: "No value for SUMMARY
// property. Removing entire property:" or "Can't parse as RECUR value in RRULE property. …".
// Only the component's own notes count, not those of the components inside it.
class RemovedProperties {
public:
    explicit RemovedProperties(icalcomponent_impl* component);

    // Dropped for any reason: a caller that needs the property cannot trust the component.
    [[nodiscard]] bool contains(std::string_view name) const;
    // Written without a value: an empty text rather than a missing one.
    [[nodiscard]] bool without_value(std::string_view name) const;

private:
    std::set<std::string, std::less<>> m_removed;
    std::set<std::string, std::less<>> m_withoutValue;
};

} // namespace icalendar
