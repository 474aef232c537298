/*
 * Maps each read error to its one fixed sentence in SourceTexts.
 */
#include "app/sources/fantastical_read_error.h"

#include "app/sources/source_texts.h"

QString message(FantasticalReadError error) {
    // There is no default case, so the compiler can warn about an enumerator without a sentence; a
    // value outside the enum would reach Q_UNREACHABLE, which is undefined behaviour.
    switch (error) {
    case FantasticalReadError::helperMissing:
        return SourceTexts::helperMissing;
    case FantasticalReadError::accessDenied:
        return SourceTexts::accessDenied;
    case FantasticalReadError::databaseUnavailable:
        return SourceTexts::databaseUnavailable;
    case FantasticalReadError::unsupportedFormat:
        return SourceTexts::unsupportedFormat;
    case FantasticalReadError::helperFailed:
        return SourceTexts::helperFailed;
    case FantasticalReadError::invalidData:
        return SourceTexts::invalidData;
    }
    Q_UNREACHABLE();
}
