/*
 * Builds one validated Meeting from the fields of a found item and its calendar record. A missing
 * id, a calendar title of the wrong type or a failed validation ends in RowError, so the caller
 * gets a complete record or none.
 */
#include "agendafetch/cache_meeting.h"

#include "agendafetch/failure.h"
#include "agendafetch/links.h"
#include "agendafetch/utf8_text.h"

namespace agendafetch {

namespace {

std::string calendar_name(const Value& calendar) {
    const Value* title = calendar.find("title");
    // An absent, null or empty title takes the fallback name, but a title of another type, such as
    // a number, rejects the row.
    if (title == nullptr || title->is_null() ||
        (title->text() != nullptr && title->text()->empty())) {
        return "Fantastical";
    }
    if (title->text() == nullptr) {
        throw RowError();
    }
    return *title->text();
}

} // namespace

Meeting make_cache_meeting(const CacheMeetingFields& fields, const Value& calendar) {
    const std::optional<std::string> id = identity(fields.uid, fields.start);
    if (!id) {
        throw RowError();
    }
    Meeting candidate;
    candidate.id = *id;
    candidate.title = first_code_points(fields.title, kTitleLimit);
    candidate.start = fields.start;
    candidate.end = fields.end;
    candidate.calendar = calendar_name(calendar);
    candidate.joinURL = meeting_link(fields.linkText);
    candidate.source = "fantastical";
    std::optional<Meeting> meeting = Meeting::validated(std::move(candidate));
    if (!meeting) {
        throw RowError();
    }
    return std::move(*meeting);
}

} // namespace agendafetch
