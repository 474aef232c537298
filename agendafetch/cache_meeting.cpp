#include "agendafetch/cache_meeting.h"

#include "agendafetch/failure.h"
#include "agendafetch/links.h"
#include "agendafetch/utf8_text.h"

namespace agendafetch {

namespace {

std::string calendar_name(const Value& calendar) {
    const Value* title = calendar.find("title");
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
    const std::optional<std::string> link = meeting_link(fields.linkText);
    nlohmann::ordered_json record;
    record["id"] = *id;
    record["title"] = first_code_points(fields.title, kTitleLimit);
    record["start"] = fields.start;
    record["end"] = fields.end;
    record["calendar"] = calendar_name(calendar);
    record["joinURL"] = link ? nlohmann::ordered_json(*link) : nlohmann::ordered_json();
    record["source"] = "fantastical";
    record["cancelled"] = false;
    record["allDay"] = false;
    std::optional<Meeting> meeting = Meeting::parse(record);
    if (!meeting) {
        throw RowError();
    }
    return std::move(*meeting);
}

} // namespace agendafetch
