#pragma once

#include <QByteArray>

// Tells, while a feed's body streams in, whether it is an iCalendar object at all (a sign-in page
// or an error page in HTML is refused at its first bytes) and, at its end, whether it arrived
// whole: a calendar ends with END:VCALENDAR, so a body cut off by a closed connection is caught
// even where HTTP could not tell.
class BodyCheck {
public:
    void feed(const QByteArray& chunk);
    // False once the start is plainly something else; true while it may still be a calendar.
    [[nodiscard]] bool mayBeCalendar() const { return !m_refused; }
    // The body seen so far begins as a calendar and ends as one.
    [[nodiscard]] bool isWholeCalendar() const;

private:
    QByteArray m_head;
    bool m_headDone = false;
    bool m_refused = false;
    QByteArray m_tail;
};
