#pragma once

#include <memory>

struct icalcomponent_impl;
struct icalrecur_iterator_impl;

namespace icalendar {

// Owning handles for the libical objects both programs hold; libical's own headers stay in the
// sources that call it.
struct ComponentFree {
    void operator()(icalcomponent_impl* component) const;
};
using Component = std::unique_ptr<icalcomponent_impl, ComponentFree>;

struct RecurrenceIteratorFree {
    void operator()(icalrecur_iterator_impl* iterator) const;
};
using RecurrenceIterator = std::unique_ptr<icalrecur_iterator_impl, RecurrenceIteratorFree>;

} // namespace icalendar
