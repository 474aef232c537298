#include "agendafetch/library_setup.h"

#include "agendafetch/ical_zones.h"

#include <libical/ical.h>
#include <openssl/crypto.h>
#include <sqlite3.h>

#include <mutex>

namespace agendafetch {

namespace {

// Steps one daily rule once: the first recurrence iterator loads the calendar data the rule
// expander relies on.
void warm_up_recurrences() {
    icalrecurrencetype rule = icalrecurrencetype_from_string("FREQ=DAILY;COUNT=2");
    icaltimetype start = icaltime_from_string("20260101T090000");
    start.zone = IcalZones::floating_zone();
    if (icalrecur_iterator* iterator = icalrecur_iterator_new(rule, start)) {
        (void)icalrecur_iterator_next(iterator);
        icalrecur_iterator_free(iterator);
    }
}

void prepare_once() {
    // libical fills its table of built-in zones on the first lookup, without locking readers out
    // while it grows: a helper's first lookup meeting another thread's parser (which looks TZIDs up
    // in the same table) crashed the program now and then. Filled here, the table is only read
    // afterwards. The UTC and floating zones come from the same table; the floating zone also loads
    // its definition now rather than in the middle of the first item.
    (void)icaltimezone_get_builtin_timezones();
    (void)IcalZones::utc();
    (void)IcalZones::floating_zone();
    warm_up_recurrences();
    (void)utc_seconds(icaltime_from_string("20260101T090000"), IcalZones::floating_zone());
    // The others initialise themselves safely on first use; doing it here keeps that first-use
    // cost out of the items and every library's set-up in one place. libplist needs nothing: it
    // sets itself up when it is loaded.
    (void)OPENSSL_init_crypto(0, nullptr);
    (void)sqlite3_initialize();
}

} // namespace

void prepare_libraries() {
    static std::once_flag prepared;
    std::call_once(prepared, prepare_once);
}

} // namespace agendafetch
