#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// One link found in free text.
struct DetectedLink {
    qsizetype position = 0; // where the link starts in the text, in UTF-16 code units
    qsizetype length = 0;   // how much of the text it covers
    // The link as absolute URL text: as written, with "http://" put in front of a bare host name
    // and letters outside ASCII percent-encoded as UTF-8.
    QString url;

    [[nodiscard]] bool operator==(const DetectedLink&) const = default;
};

// Finds links in notes the way people write them: "scheme://…" for any scheme, and bare host
// names ("zoom.us/j/1", "www.example.com"). A link ends at white space, quotes, angle brackets,
// square and curly brackets, and other characters that never stand in a URL; trailing sentence
// punctuation (". , ; : ! ? ' *") is left out, and so is a closing parenthesis that has no
// opening one inside the link, so "(see https://x/a_(b))." gives "https://x/a_(b)". One pass over
// the text, in time linear in its length. The detector holds a view: the text must outlive it.
class LinkDetector {
public:
    explicit LinkDetector(QStringView text) : m_text(text) {}

    // The next link in order of appearance, or nothing at the end of the text.
    [[nodiscard]] std::optional<DetectedLink> next();

    [[nodiscard]] static QList<DetectedLink> all(QStringView text);

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};
