#pragma once

#include "app/sources/fantastical_read_error.h"

#include <QProcess>
#include <QString>

#include <variant>

// The platform's own failure to start the reader or to hand it its input, kept as the platform
// described it. Callers show one general sentence for all of them rather than this text.
struct FantasticalProcessError {
    // QProcess::FailedToStart, or QProcess::WriteError when the input could not be delivered.
    QProcess::ProcessError error = QProcess::UnknownError;
    QString description;

    bool operator==(const FantasticalProcessError&) const = default;
};

// Why a Fantastical read gave no snapshot: one of the reader's classified failures, or a platform
// failure passed through.
using FantasticalReadFailure = std::variant<FantasticalReadError, FantasticalProcessError>;
