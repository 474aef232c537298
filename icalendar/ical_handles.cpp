/*
 * Gives each owning handle a deleter that hands the libical object back to libical's own free
 * function.
 */
#include "icalendar/ical_handles.h"

#include <libical/ical.h>

namespace icalendar {

void ComponentFree::operator()(icalcomponent* component) const {
    icalcomponent_free(component);
}

void RecurrenceIteratorFree::operator()(icalrecur_iterator* iterator) const {
    icalrecur_iterator_free(iterator);
}

} // namespace icalendar
