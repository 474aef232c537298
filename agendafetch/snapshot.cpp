#include "agendafetch/snapshot.h"

#include "agendafetch/json_text.h"

namespace agendafetch {

namespace {

// Pieces this large keep the writes few without holding much of the output twice.
constexpr std::size_t kPieceSize = std::size_t{64} * 1024;

std::string calendars_json(const std::vector<CalendarOption>& calendars) {
    std::string text = "[";
    for (const CalendarOption& option : calendars) {
        if (text.size() > 1) {
            text += ',';
        }
        text += "{\"id\":";
        append_json_string(text, option.id);
        text += ",\"name\":";
        append_json_string(text, option.name);
        text += ",\"account\":\"Fantastical\"}";
    }
    return text + ']';
}

} // namespace

void write_snapshot(const Snapshot& snapshot, const OutputSink& output) {
    // The only part that can be refused is made first, so a refusal writes nothing.
    const std::string calendars = calendars_json(snapshot.calendars);
    std::string piece;
    piece.reserve(kPieceSize + 1024);
    piece += "{\"events\":[";
    bool first = true;
    for (const std::string& event : snapshot.events) {
        if (!first) {
            piece += ',';
        }
        first = false;
        piece += event;
        if (piece.size() >= kPieceSize) {
            output(piece);
            piece.clear();
        }
    }
    piece += "],\"calendars\":";
    piece += calendars;
    piece += ",\"skipped\":";
    append_json_integer(piece, snapshot.skipped);
    piece += ",\"checkedAt\":";
    append_json_number(piece, snapshot.checkedAt);
    piece += ",\"cacheModifiedAt\":";
    append_json_number(piece, snapshot.cacheModifiedAt);
    piece += '}';
    output(piece);
}

} // namespace agendafetch
