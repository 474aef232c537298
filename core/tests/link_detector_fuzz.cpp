// Feeds arbitrary text to the link detector and the link finder and checks what every caller
// relies on: links in order, inside the text, never overlapping, their URL text made from the
// text they cover, and a found meeting link that passes link safety.
#include "core/link_detector.h"
#include "core/meeting.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    LinkDetector detector(text);
    qsizetype previousEnd = 0;
    while (const std::optional<DetectedLink> link = detector.next()) {
        if (link->position < previousEnd || link->length <= 0 ||
            link->position + link->length > text.size()) {
            std::abort();
        }
        previousEnd = link->position + link->length;
        const QString covered = text.sliced(link->position, link->length);
        bool ascii = true;
        for (const QChar c : covered) {
            ascii = ascii && c.unicode() < 0x80;
        }
        if (ascii && link->url != covered && link->url != QLatin1String("http://") + covered) {
            std::abort();
        }
    }
    if (const std::optional<QString> found = Meeting::findJoinURL(text)) {
        if (!Meeting::safeJoinURL(*found)) {
            std::abort();
        }
    }
    return 0;
}
