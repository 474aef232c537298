#pragma once

#include "app/sources/fantastical_reader.h"

#include <optional>
#include <ostream>
#include <variant>

// The classified failure of a read, if that is how it ended.
inline std::optional<FantasticalReadError> readError(const FantasticalReader::ReadResult& result) {
    if (result.ok())
        return std::nullopt;
    if (const auto* error = std::get_if<FantasticalReadError>(&result.error()))
        return *error;
    return std::nullopt;
}

inline void PrintTo(FantasticalReadError error, std::ostream* out) {
    *out << message(error).toStdString();
}
