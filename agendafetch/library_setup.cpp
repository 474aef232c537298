#include "agendafetch/library_setup.h"

#include "agendafetch/ical_zones.h"
#include "icalendar/zones.h"

#include <libical/ical.h>
#include <openssl/crypto.h>
#include <sqlite3.h>

#include <mutex>

namespace agendafetch {

namespace {

void prepare_once() {
    // libical's table of built-in zones is shared by every thread and not safe to grow or load
    // while another reads it: it is filled before the helper threads start, and every lookup goes
    // through the discipline in icalendar/zones.h. The floating zone is loaded now rather than in
    // the middle of the first item, and so are its first changes.
    icalendar::prepare_zones();
    (void)IcalZones::floating_zone();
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
