#include "icalendar/document.h"

#include "icalendar/component_nesting.h"

#include <libical/ical.h>

#include <string_view>

namespace icalendar {

void make_errors_non_fatal() {
    // A static's initialisation runs once even when documents are parsed on several threads.
    static const bool set = [] {
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    (void)set;
}

Component parse_document(const char* text) {
    make_errors_non_fatal();
    if (text == nullptr || !component_nesting_within_limit(std::string_view(text))) {
        return nullptr;
    }
    return Component(icalparser_parse_string(text));
}

} // namespace icalendar
