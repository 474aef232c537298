#include "app/sources/fantastical_read_error.h"

QString message(FantasticalReadError error) {
    switch (error) {
    case FantasticalReadError::helperMissing:
        return QStringLiteral(
            "Calendar reader is missing. Reinstall Hourward or connect Apple Calendar.");
    case FantasticalReadError::accessDenied:
        return QStringLiteral(
            "Fantastical access was denied. Connect Apple Calendar to read your meetings.");
    case FantasticalReadError::databaseUnavailable:
        return QStringLiteral("Fantastical’s calendar cache cannot be opened. Check Hourward’s "
                              "access in macOS Privacy & Security, then refresh.");
    case FantasticalReadError::unsupportedFormat:
        return QStringLiteral("Fantastical’s calendar format changed. Connect Apple Calendar.");
    case FantasticalReadError::helperFailed:
        return QStringLiteral(
            "The Fantastical reader could not run. Connect Apple Calendar or retry.");
    case FantasticalReadError::invalidData:
        return QStringLiteral(
            "Fantastical returned an unreadable calendar. Retry or connect Apple Calendar.");
    }
    Q_UNREACHABLE();
}
