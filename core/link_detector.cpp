#include "core/link_detector.h"

#include <array>

namespace {

// Character classes of the ASCII range; everything above is classified by Unicode category.
enum CharClass : quint8 {
    SchemeChar = 1,  // may stand in a scheme: letters, digits, "+", "-", "."
    HostChar = 2,    // may stand in a host label: letters, digits, "-"
    LinkChar = 4,    // may stand inside a link
    TrailingChar = 8 // sentence punctuation left out at the end of a link
};

constexpr std::array<quint8, 128> makeClasses() {
    std::array<quint8, 128> classes{};
    for (int c = 0x21; c < 0x7f; ++c) {
        classes[c] = LinkChar;
    }
    for (const char c : {'"', '<', '>', '\\', '^', '`', '{', '|', '}', '[', ']'}) {
        classes[static_cast<unsigned char>(c)] = 0;
    }
    for (int c = 0; c < 128; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (letter || digit || c == '-') {
            classes[c] |= SchemeChar | HostChar;
        }
    }
    classes['+'] |= SchemeChar;
    classes['.'] |= SchemeChar;
    for (const char c : {'.', ',', ';', ':', '!', '?', '\'', '*'}) {
        classes[static_cast<unsigned char>(c)] |= TrailingChar;
    }
    return classes;
}

constexpr std::array<quint8, 128> classes = makeClasses();

bool hasClass(char16_t c, quint8 mask) {
    return c < 128 && (classes[c] & mask) != 0;
}

bool isAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiAlphanumeric(char16_t c) {
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

// Letters, digits and marks of other scripts belong to a link (a room name with an accent);
// their punctuation, symbols and spaces end it.
bool isWordCodePoint(char32_t codePoint) {
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// How many code units the word character outside ASCII at `i` takes (1 or 2), or 0 when it is
// not a word character.
qsizetype wordCharacterLength(QStringView text, qsizetype i) {
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c)) {
        if (i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            return isWordCodePoint(QChar::surrogateToUcs4(c, text[i + 1].unicode())) ? 2 : 0;
        }
        return 0;
    }
    if (QChar::isSurrogate(c)) {
        return 0;
    }
    return isWordCodePoint(c) ? 1 : 0;
}

// A bare host may begin after white space, an opening bracket or quote, or sentence punctuation,
// but not in the middle of a word, a path, a query or an e-mail address.
bool isWordStart(QStringView text, qsizetype i) {
    if (i == 0) {
        return true;
    }
    const char16_t previous = text[i - 1].unicode();
    if (QChar::isLowSurrogate(previous) && i >= 2 &&
        QChar::isHighSurrogate(text[i - 2].unicode())) {
        return !isWordCodePoint(QChar::surrogateToUcs4(text[i - 2].unicode(), previous));
    }
    if (previous >= 128) {
        return QChar::isSurrogate(previous) || !isWordCodePoint(previous);
    }
    if (!hasClass(previous, LinkChar)) {
        return true;
    }
    switch (previous) {
    case u'(':
    case u',':
    case u';':
    case u':':
    case u'!':
    case u'*':
    case u'\'':
        return true;
    default:
        return false;
    }
}

// Scans the rest of a link from `from`: up to the first character that cannot stand in a link or
// a closing parenthesis without its opening one, then leaves out trailing punctuation. Returns
// the end of the link; `scanned` receives where the scan stopped.
qsizetype scanLinkBody(QStringView text, qsizetype from, qsizetype& scanned) {
    qsizetype k = from;
    qsizetype depth = 0;
    while (k < text.size()) {
        const char16_t c = text[k].unicode();
        if (c >= 128) {
            const qsizetype length = wordCharacterLength(text, k);
            if (length == 0) {
                break;
            }
            k += length;
            continue;
        }
        if (!hasClass(c, LinkChar)) {
            break;
        }
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth == 0) {
                break;
            }
            --depth;
        }
        ++k;
    }
    scanned = k;
    while (k > from && hasClass(text[k - 1].unicode(), TrailingChar)) {
        --k;
    }
    return k;
}

// The end of a bare host link starting at `i` ("zoom.us", "www.example.com:8080/path"), or 0.
// The last label must be a name of two letters or more, so that "e.g." or "v1.2" are no hosts.
qsizetype matchBareHost(QStringView text, qsizetype i) {
    const qsizetype n = text.size();
    qsizetype j = i;
    int labels = 0;
    qsizetype lastLabel = i;
    for (;;) {
        lastLabel = j;
        while (j < n && hasClass(text[j].unicode(), HostChar)) {
            ++j;
        }
        ++labels;
        if (j + 1 < n && text[j] == u'.' && isAsciiAlphanumeric(text[j + 1].unicode())) {
            ++j;
            continue;
        }
        break;
    }
    if (labels < 2 || j - lastLabel < 2) {
        return 0;
    }
    for (qsizetype k = lastLabel; k < j; ++k) {
        if (!isAsciiLetter(text[k].unicode())) {
            return 0;
        }
    }
    if (j < n && text[j] == u':') {
        if (text.mid(j + 1).startsWith(u"//")) {
            return 0; // a scheme, found by the scheme rule
        }
        qsizetype port = j + 1;
        while (port < n && text[port] >= u'0' && text[port] <= u'9') {
            ++port;
        }
        if (port > j + 1) {
            j = port;
        }
    }
    if (j == n) {
        return j;
    }
    const char16_t next = text[j].unicode();
    if (next == u'/' || next == u'?' || next == u'#') {
        qsizetype scanned = 0;
        return scanLinkBody(text, j, scanned);
    }
    // Followed by something that ends a link, or by punctuation: the host alone. Followed by
    // anything else ("@", "_", a letter of another script), it was no host name.
    if (next >= 128) {
        return wordCharacterLength(text, j) == 0 ? j : 0;
    }
    if (!hasClass(next, LinkChar) || hasClass(next, TrailingChar) || next == u')') {
        return j;
    }
    return 0;
}

QString urlText(QStringView link, bool bareHost) {
    QString url;
    url.reserve(link.size() + 7);
    if (bareHost) {
        url += QLatin1String("http://");
    }
    qsizetype plainStart = 0;
    for (qsizetype i = 0; i <= link.size(); ++i) {
        if (i < link.size() && link[i].unicode() < 128) {
            continue;
        }
        url += link.sliced(plainStart, i - plainStart);
        if (i == link.size()) {
            break;
        }
        qsizetype runEnd = i;
        while (runEnd < link.size() && link[runEnd].unicode() >= 128) {
            ++runEnd;
        }
        const QByteArray utf8 = link.sliced(i, runEnd - i).toUtf8();
        url += QString::fromLatin1(utf8.toPercentEncoding());
        plainStart = runEnd;
        i = runEnd - 1;
    }
    return url;
}

} // namespace

std::optional<DetectedLink> LinkDetector::next() {
    const qsizetype n = m_text.size();
    // The current run of scheme characters, and its first letter (a scheme starts with one).
    bool inSchemeRun = false;
    qsizetype schemeStart = -1;
    qsizetype i = m_pos;
    while (i < n) {
        const char16_t c = m_text[i].unicode();
        if (c == u':' && schemeStart >= 0 && m_text.mid(i + 1).startsWith(u"//")) {
            qsizetype scanned = 0;
            const qsizetype end = scanLinkBody(m_text, i + 3, scanned);
            if (end > i + 3) {
                m_pos = end;
                return DetectedLink{schemeStart, end - schemeStart,
                                    urlText(m_text.sliced(schemeStart, end - schemeStart), false)};
            }
            // Only punctuation followed the "//", and none of it can begin a link.
            i = std::max(scanned, i + 3);
            inSchemeRun = false;
            schemeStart = -1;
            continue;
        }
        if (isAsciiAlphanumeric(c) && isWordStart(m_text, i)) {
            if (const qsizetype end = matchBareHost(m_text, i); end > 0) {
                m_pos = end;
                return DetectedLink{i, end - i, urlText(m_text.sliced(i, end - i), true)};
            }
        }
        if (hasClass(c, SchemeChar)) {
            if (!inSchemeRun) {
                inSchemeRun = true;
                schemeStart = -1;
            }
            if (schemeStart < 0 && isAsciiLetter(c)) {
                schemeStart = i;
            }
        } else {
            inSchemeRun = false;
            schemeStart = -1;
        }
        ++i;
    }
    m_pos = n;
    return std::nullopt;
}

QList<DetectedLink> LinkDetector::all(QStringView text) {
    QList<DetectedLink> links;
    LinkDetector detector(text);
    while (std::optional<DetectedLink> link = detector.next()) {
        links.append(std::move(*link));
    }
    return links;
}
