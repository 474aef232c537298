#pragma once

#include <QString>

#include <memory>

struct sqlite3;

// A small Fantastical cache database written for tests: the two tables the reader program reads,
// calendars and plain (not recurring) items as keyed archives in XML property-list form.
class FantasticalCacheFile {
public:
    explicit FantasticalCacheFile(const QString& path);
    ~FantasticalCacheFile();

    void addCalendar(const QString& identifier, const QString& title);
    // A calendar record the reader cannot use: it has no identifier.
    void addCalendarWithoutIdentifier(const QString& title);
    // A timed item; `start` and `end` in seconds since 1970.
    void addItem(const QString& identifier, const QString& calendarIdentifier, const QString& title,
                 double start, double end, const QString& notes);

private:
    void insertRecord(const QString& collection, const QString& key, const QString& rootDict);

    struct Closer {
        void operator()(sqlite3* database) const;
    };
    std::unique_ptr<sqlite3, Closer> m_database;
    long long m_lastRowID = 0;
};
