#include "core/canonical_text.h"

namespace {

bool isAscii(QStringView text) {
    // No early exit, so that the compiler can vectorise the loop: ids and titles are short and
    // nearly always ASCII.
    char16_t bits = 0;
    for (const QChar c : text) {
        bits |= c.unicode();
    }
    return bits < 0x80;
}

} // namespace

namespace CanonicalText {

QString composed(const QString& text) {
    if (isAscii(text)) {
        return text;
    }
    return text.normalized(QString::NormalizationForm_C);
}

bool equal(const QString& a, const QString& b) {
    if (a == b) {
        return true;
    }
    // Two different ASCII texts are never canonically equivalent.
    if (isAscii(a) && isAscii(b)) {
        return false;
    }
    return composed(a) == composed(b);
}

int compare(QStringView composedA, QStringView composedB) {
    const qsizetype common = std::min(composedA.size(), composedB.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t a = composedA[i].unicode();
        const char16_t b = composedB[i].unicode();
        if (a == b) {
            continue;
        }
        // Surrogates (U+D800–U+DFFF) encode code points above U+FFFF, so they sort after every
        // other code unit.
        const bool surrogateA = QChar::isSurrogate(a);
        const bool surrogateB = QChar::isSurrogate(b);
        if (surrogateA != surrogateB) {
            return surrogateA ? 1 : -1;
        }
        return a < b ? -1 : 1;
    }
    if (composedA.size() == composedB.size()) {
        return 0;
    }
    return composedA.size() < composedB.size() ? -1 : 1;
}

} // namespace CanonicalText
