/*
 * Judges a body from its first significant bytes and its last 64, so memory use does not grow with
 * the body. Chunks must be fed in order.
 */
#include "calendar/feeds/feed_body_check.h"

namespace {

const QByteArray kBegin = QByteArrayLiteral("BEGIN:VCALENDAR");
const QByteArray kEnd = QByteArrayLiteral("END:VCALENDAR");
const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");
// Room for the 13 bytes of the end marker and up to 51 bytes of white space after it.
constexpr qsizetype kTailBytes = 64;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

void BodyCheck::feed(const QByteArray& chunk) {
    if (!m_headDone) {
        for (const char c : chunk) {
            if (m_head.isEmpty() && isSpace(c))
                continue;
            m_head.append(c);
            if (m_head.size() >= kByteOrderMark.size() + kBegin.size())
                break;
        }
        QByteArray start = m_head;
        if (start.startsWith(kByteOrderMark))
            start = start.mid(kByteOrderMark.size());
        // Compares only what has arrived: "BEG" passes and waits for more, while "<" is refused at
        // once.
        const qsizetype compared = std::min(start.size(), kBegin.size());
        if (start.left(compared).toUpper() != kBegin.left(compared))
            m_refused = true;
        m_headDone = m_refused || start.size() >= kBegin.size();
    }
    m_tail.append(chunk.right(kTailBytes));
    if (m_tail.size() > kTailBytes)
        m_tail = m_tail.right(kTailBytes);
}

bool BodyCheck::isWholeCalendar() const {
    // A body that ended before the whole begin marker arrived is not a calendar.
    if (m_refused || !m_headDone)
        return false;
    qsizetype end = m_tail.size();
    while (end > 0 && isSpace(m_tail.at(end - 1)))
        --end;
    return m_tail.left(end).toUpper().endsWith(kEnd);
}
