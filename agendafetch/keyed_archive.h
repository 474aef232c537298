#pragma once

#include "agendafetch/value.h"

#include <exception>
#include <string_view>

namespace agendafetch {

inline constexpr int kArchiveDepthLimit = 24;

enum class ArchiveError {
    // No readable property list.
    unreadable,
    // A property list without "$objects", "$top" or its "root".
    notKeyedArchive,
    // Nesting past the depth limit, which also ends reference loops.
    tooDeep,
    // More resolved values than any calendar record needs: objects shared many times over.
    tooLarge,
    // A reference past the end of the object table.
    danglingReference,
};

class ArchiveFailure : public std::exception {
public:
    explicit ArchiveFailure(ArchiveError error) : m_error(error) {}
    [[nodiscard]] ArchiveError error() const { return m_error; }
    [[nodiscard]] const char* what() const noexcept override { return "undecodable archive"; }

private:
    ArchiveError m_error;
};

// Decodes a keyed archive (binary or XML property list) into its root object as plain nested data:
// references are replaced by the objects they name (reference 0 by null), "$class" entries are left
// out, and nothing else is interpreted. Throws ArchiveFailure.
[[nodiscard]] Value archive(std::string_view bytes);

} // namespace agendafetch
