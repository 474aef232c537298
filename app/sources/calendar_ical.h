#pragma once

// Owning wrappers for libical objects. Included only by the sources that talk to libical.

#include <libical/ical.h>

#include <memory>

struct IcalComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using IcalComponentPtr = std::unique_ptr<icalcomponent, IcalComponentFree>;

struct IcalRecurIteratorFree {
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};
using IcalRecurIteratorPtr = std::unique_ptr<icalrecur_iterator, IcalRecurIteratorFree>;

// libical can be built to abort the process on an error; calendar files are outside input.
inline void icalMakeErrorsNonFatal() {
    icalerror_set_errors_are_fatal(0);
}
