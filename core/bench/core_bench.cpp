// Figures for the link finder over large meeting notes, for inputs built to provoke backtracking,
// and for merging and deduplicating a large calendar.
#include "core/link_detector.h"
#include "core/meeting.h"
#include "core/meeting_selection.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr double now = 1700000000;

// A small deterministic generator, so that every run measures the same input.
class Sequence {
public:
    quint32 next() {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<quint32>(m_state >> 33);
    }
    int below(int bound) { return static_cast<int>(next() % static_cast<quint32>(bound)); }

private:
    quint64 m_state = 42;
};

// Meeting notes full of links, none of which qualifies: other hosts, hosts that only resemble an
// allowed one, allowed hosts in paths and queries, plain-web and bare links.
QString notes(qsizetype bytes) {
    const QStringList pieces{
        QStringLiteral(
            "Agenda and minutes: https://docs.example.com/d/1xYz-abc_DEF/edit?usp=sharing\n"),
        QStringLiteral("Dial-in: +1 646 558 8656,,85712345678#,,,,*123456# US (New York)\n"),
        QStringLiteral("Old room (https://notzoom.us/j/85712345678?pwd=aBcDeF.1), do not use.\n"),
        QStringLiteral("Mirror <https://zoom.us.example.net/j/857> and [wiki](https://wiki.example."
                       "org/Team_(2024)).\n"),
        QStringLiteral("Redirect https://evil.example/?next=https://zoom.us/j/1 — ignore.\n"),
        QStringLiteral("Plain web http://meet.google.com/abc-defg-hij or bare meet.google.com/"
                       "abc-defg-hij.\n"),
        QStringLiteral("Contact alice.smith@example.com, see www.example.com:8080/status!\n"),
        QStringLiteral("Notes: e.g. v1.2 shipped at 10.30am; see ticket #4521 for details.\n"),
        QStringLiteral("Signed in https://someone@teams.microsoft.com/l/meetup-join/19%3a\n"),
        QStringLiteral(
            "Caf\u00e9 r\u00e9union \u00e0 la salle 3 \u2014 \u201cbring slides\u201d.\n"),
    };
    Sequence sequence;
    QString text;
    text.reserve(bytes + 200);
    while (text.size() < bytes) {
        text += pieces[sequence.below(static_cast<int>(pieces.size()))];
    }
    return text;
}

QString repeated(const QString& unit, qsizetype length) {
    QString text;
    text.reserve(length + unit.size());
    while (text.size() < length) {
        text += unit;
    }
    return text;
}

void findJoinUrlInNotes(benchmark::State& state) {
    const QString text = notes(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Meeting::findJoinURL(text));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["links"] = static_cast<double>(LinkDetector::all(text).size());
}
BENCHMARK(findJoinUrlInNotes)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Each input is measured at three lengths; a linear scanner keeps its bytes per second flat.
void adversarial(benchmark::State& state, const QString& unit) {
    const QString text = repeated(unit, state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Meeting::findJoinURL(text));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    state.SetComplexityN(state.range(0));
}
#define ADVERSARIAL(name, unit)                                                                    \
    BENCHMARK_CAPTURE(adversarial, name, QStringLiteral(unit))                                     \
        ->RangeMultiplier(4)                                                                       \
        ->Range(1 << 18, 1 << 22)                                                                  \
        ->Complexity(benchmark::oN)                                                                \
        ->Unit(benchmark::kMillisecond)
ADVERSARIAL(dots, ".");
ADVERSARIAL(openParentheses, "(");
ADVERSARIAL(closeParentheses, ")");
ADVERSARIAL(schemeRepeats, "https://");
ADVERSARIAL(emptySchemes, "https:// ");
ADVERSARIAL(punctuationAfterScheme, "https://.,;");
ADVERSARIAL(hostLabels, "a.");
ADVERSARIAL(allowedHostRepeats, "zoom.us.");
ADVERSARIAL(colonSlashes, "://");
// Links that pass the cheap host test and fail only in the full parse.
ADVERSARIAL(almostQualifying, "https://zoom.us/j/% ");

QList<Meeting> calendar(int count, const char* source, int overlapEvery) {
    Sequence sequence;
    QList<Meeting> meetings;
    meetings.reserve(count);
    for (int i = 0; i < count; ++i) {
        Meeting meeting;
        // Every overlapEvery-th meeting shares its id and content with one of another source.
        const int key = i % overlapEvery == 0 ? i : i + 1000000 * (source[0] - 'a' + 1);
        meeting.id = *Meeting::identity(QString::number(key), now + key);
        meeting.title = QStringLiteral("Meeting %1").arg(key % 3000);
        meeting.start = now + 60 * (key % 20000) + sequence.below(60) - 600;
        meeting.end = meeting.start + 1800;
        meeting.calendar = QStringLiteral("Work");
        if (key % 2 == 0) {
            meeting.joinURL = QStringLiteral("https://zoom.us/j/%1").arg(key % 5000);
        }
        meeting.source = QString::fromLatin1(source);
        meeting.cancelled = sequence.below(50) == 0;
        meetings.append(std::move(meeting));
    }
    return meetings;
}

void candidatesOf10000(benchmark::State& state) {
    const QList<Meeting> local = calendar(5000, "fantastical", 3);
    const QList<Meeting> saved = calendar(3000, "mac", 2);
    const QList<Meeting> manual = calendar(2000, "manual", 5);
    qsizetype kept = 0;
    for (auto _ : state) {
        kept = MeetingSelection::candidates(local, saved, manual, false, now).size();
    }
    state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(candidatesOf10000)->Unit(benchmark::kMillisecond);

void deduplicated10000(benchmark::State& state) {
    // The same three overlapping sources, without the merge by id.
    const QList<Meeting> meetings =
        calendar(5000, "fantastical", 3) + calendar(3000, "mac", 2) + calendar(2000, "manual", 5);
    qsizetype kept = 0;
    for (auto _ : state) {
        kept = MeetingSelection::deduplicated(meetings).size();
    }
    state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(deduplicated10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
