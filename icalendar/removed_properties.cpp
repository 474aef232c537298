/*
 * Collects the names of properties the parser dropped by reading the X-LIC-ERROR notes left on one
 * component. The constructor walks the notes once and copies each name into sets, so later lookups
 * never touch the component.
 */
#include "icalendar/removed_properties.h"

#include <libical/ical.h>

#include <cstddef>

namespace icalendar {

namespace {

// The property a note names: the word before " property".
std::string_view named_property(std::string_view note) {
    // In "No value for SUMMARY property. Removing…" the first " property" is at 20 and the space
    // before the name at 12, so seven characters from 13 give SUMMARY.
    const std::size_t suffix = note.find(" property");
    // With suffix 0, suffix - 1 below would wrap around.
    if (suffix == std::string_view::npos || suffix == 0) {
        return {};
    }
    const std::size_t space = note.rfind(' ', suffix - 1);
    const std::size_t start = space == std::string_view::npos ? 0 : space + 1;
    return note.substr(start, suffix - start);
}

} // namespace

RemovedProperties::RemovedProperties(icalcomponent* component) {
    for (icalproperty* note = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY);
         note != nullptr;
         note = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
        const char* message = icalproperty_get_xlicerror(note);
        const std::string_view text = message != nullptr ? message : "";
        const std::string_view name = named_property(text);
        if (name.empty()) {
            continue;
        }
        m_removed.emplace(name);
        if (text.starts_with("No value for ")) {
            m_withoutValue.emplace(name);
        }
    }
}

bool RemovedProperties::contains(std::string_view name) const {
    return m_removed.contains(name);
}

bool RemovedProperties::without_value(std::string_view name) const {
    return m_withoutValue.contains(name);
}

} // namespace icalendar
