#pragma once

#include "calendar/calendar_occurrence.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Reads the events of one calendar from its iCalendar files and expands them into occurrences:
// recurrence rules, added dates (RDATE), excluded dates (EXDATE) and changed occurrences
// (RECURRENCE-ID, matched by UID across all files of the calendar). Times in a TZID come from the
// file's own VTIMEZONE, else the system's time-zone database; floating times are local time.
// Files that do not parse are skipped.
namespace CalendarIcsReader {

struct File {
    QByteArray text;
    // The uid of events that carry none (unique within the calendar and stable across reads).
    QString fallbackUid;
};

// One file's events, parsed once and expandable for any window. Not safe to expand from two
// threads at once: libical walks a component's properties with a cursor kept inside it.
class ParsedFile {
public:
    // A file that does not parse holds no events.
    explicit ParsedFile(const File& file);
    ~ParsedFile();
    ParsedFile(const ParsedFile&) = delete;
    ParsedFile& operator=(const ParsedFile&) = delete;

    // The uids of its events, in file order, repeats included.
    [[nodiscard]] QStringList uids() const;
    // Whether an event repeats (a rule or added dates): only then do its occurrences depend on
    // the window they are expanded for.
    [[nodiscard]] bool recurs() const;

private:
    friend QList<CalendarOccurrence> occurrences(const std::vector<const ParsedFile*>&, double,
                                                 double, const QStringList&);
    struct Parsed;
    std::unique_ptr<Parsed> m_parsed;
};

// The occurrences that overlap [from, to), or begin in it, in file order, each event's
// occurrences in time order. `userAddresses` are the user's own e-mail addresses (with or
// without "mailto:"), compared without regard to case. Events of one uid in several files are
// one series.
QList<CalendarOccurrence> occurrences(const QList<File>& files, double from, double to,
                                      const QStringList& userAddresses);
QList<CalendarOccurrence> occurrences(const std::vector<const ParsedFile*>& files, double from,
                                      double to, const QStringList& userAddresses);

} // namespace CalendarIcsReader
