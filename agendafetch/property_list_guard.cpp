/*
 * Measures a property list before a parser builds it, and answers false when it is malformed in a
 * way the checks notice or too large. The binary check reads the trailer, then follows object
 * references from the top object, adding up nodes, payload bytes and depth as if each shared
 * object were copied. The XML check is a single scan that tracks only how deeply array and dict
 * tags nest. Both work on the caller's bytes in place and share the nesting limit.
 */
#include "agendafetch/property_list_guard.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace agendafetch {

namespace {

// Applies to the expanded tree, so an object referred to twice counts twice, together with all it
// contains.
constexpr std::uint64_t kNodeLimit = 200'000;
constexpr std::uint64_t kByteLimit = 32ULL * 1024 * 1024;
constexpr std::size_t kTrailerSize = 32;
constexpr std::size_t kHeaderSize = 8;

// Stays at the maximum instead of wrapping round to a small sum that would pass a limit check.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// The caller must have checked that `width` bytes exist at `offset` and that `width` is at most 8.
// The bytes 0x01 0x2C give 1 * 256 + 44 = 300.
std::uint64_t read_big_endian(std::string_view bytes, std::size_t offset, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = (value << 8U) | static_cast<unsigned char>(bytes[offset + i]);
    }
    return value;
}

// One object of a binary list as far as the limits care: its own payload size and the objects
// it refers to.
struct ObjectShape {
    std::uint64_t payloadBytes = 0;
    // Object numbers, not offsets. Repeats are kept, because each reference adds to the totals.
    std::vector<std::uint64_t> children;
};

// Only run() is public because it validates the trailer fields that the other methods index and
// divide by. The viewed bytes must outlive the walk.
class BinaryListWalk {
public:
    explicit BinaryListWalk(std::string_view bytes) : m_bytes(bytes) {}

    bool run() {
        // At least 40 bytes are needed, which also keeps the subtraction below from wrapping.
        if (m_bytes.size() < kHeaderSize + kTrailerSize || m_bytes.substr(0, 8) != "bplist00") {
            return false;
        }
        const std::size_t trailer = m_bytes.size() - kTrailerSize;
        m_offsetSize = static_cast<unsigned char>(m_bytes[trailer + 6]);
        m_refSize = static_cast<unsigned char>(m_bytes[trailer + 7]);
        m_objectCount = read_big_endian(m_bytes, trailer + 8, 8);
        const std::uint64_t top = read_big_endian(m_bytes, trailer + 16, 8);
        m_tableOffset = read_big_endian(m_bytes, trailer + 24, 8);
        m_objectsEnd = trailer;
        // The order matters: the offset size is known to be nonzero before it divides, and the
        // table is known to start no later than the trailer before the subtraction. Dividing
        // avoids the overflow that count times size could cause. A table of 100 bytes with 2-byte
        // offsets has room for at most 50 objects.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 ||
            m_objectCount == 0 || top >= m_objectCount || m_tableOffset < kHeaderSize ||
            m_tableOffset > trailer || (trailer - m_tableOffset) / m_offsetSize < m_objectCount) {
            return false;
        }
        // The object count is now bounded by the length of the input, so a forged count cannot ask
        // for huge arrays here.
        m_state.assign(m_objectCount, State::unvisited);
        m_nodes.assign(m_objectCount, 0);
        m_payload.assign(m_objectCount, 0);
        m_depth.assign(m_objectCount, 0);
        return visit(top) && m_nodes[top] <= kNodeLimit && m_payload[top] <= kByteLimit &&
               m_depth[top] <= static_cast<std::uint64_t>(kPropertyListNestingLimit);
    }

private:
    // An open object is on the stack with its children still being measured; a done one has its
    // final totals.
    enum class State : std::uint8_t { unvisited, open, done };

    struct Frame {
        std::uint64_t object;
        ObjectShape shape;
        // Index of the next child to look at, so the walk resumes where it left off once a child
        // is finished.
        std::size_t next = 0;
    };

    // `object` must be below m_objectCount, which keeps the table read in bounds. The accepted
    // offset always has at least its marker byte before the trailer.
    std::optional<std::uint64_t> object_offset(std::uint64_t object) const {
        const std::uint64_t offset =
            read_big_endian(m_bytes, m_tableOffset + object * m_offsetSize, m_offsetSize);
        if (offset < kHeaderSize || offset >= m_objectsEnd) {
            return std::nullopt;
        }
        return offset;
    }

    // The element count that follows a marker, at `position`, advanced past it.
    std::optional<std::uint64_t> count(unsigned info, std::uint64_t& position) const {
        // Counts up to 14 sit in the marker itself; 15 means that an integer object holding the
        // count follows. With 0x11 0x01 0x2C at `position`, the width is 1 << 1 = 2, the count is
        // 300 and `position` moves on by 3.
        if (info != 0x0F) {
            return info;
        }
        if (position >= m_objectsEnd) {
            return std::nullopt;
        }
        const auto marker = static_cast<unsigned char>(m_bytes[position]);
        const unsigned width = 1U << (marker & 0x0FU);
        if ((marker & 0xF0U) != 0x10U || width > 8 || m_objectsEnd - position - 1 < width) {
            return std::nullopt;
        }
        const std::uint64_t value = read_big_endian(m_bytes, position + 1, width);
        position += 1 + width;
        return value;
    }

    // Splits the marker byte into a kind (high four bits) and a size hint (low four bits). Nullopt
    // means an unknown kind or contents that would run past the trailer.
    std::optional<ObjectShape> shape(std::uint64_t object) const {
        const std::optional<std::uint64_t> offset = object_offset(object);
        if (!offset) {
            return std::nullopt;
        }
        std::uint64_t position = *offset + 1;
        const auto marker = static_cast<unsigned char>(m_bytes[*offset]);
        const unsigned kind = marker >> 4U;
        const unsigned info = marker & 0x0FU;
        const std::uint64_t available = m_objectsEnd - position;
        ObjectShape result;
        switch (kind) {
        case 0x0:
            return result;
        case 0x1:
        case 0x2:
            // The hint is a power of two: 3 stands for 1 << 3 = 8 bytes.
            result.payloadBytes = 1ULL << std::min(info, 5U);
            break;
        case 0x3:
            result.payloadBytes = 8;
            break;
        case 0x4:
        case 0x5:
        case 0x6: {
            const std::optional<std::uint64_t> n = count(info, position);
            // Refusing counts above half the range keeps the doubling for two-byte text units from
            // overflowing.
            if (!n || *n > UINT64_MAX / 2) {
                return std::nullopt;
            }
            result.payloadBytes = kind == 0x6 ? *n * 2 : *n;
            // The length is checked first, so the NUL search stays inside the object. Data (0x4)
            // is exempt because zero bytes are ordinary there.
            if (result.payloadBytes > m_objectsEnd - position ||
                (kind != 0x4 && holds_nul(position, result.payloadBytes, kind == 0x6))) {
                return std::nullopt;
            }
            return result;
        }
        case 0x8:
            result.payloadBytes = info + 1;
            break;
        case 0xA:
        case 0xC:
        case 0xD: {
            const std::optional<std::uint64_t> n = count(info, position);
            const std::uint64_t perEntry = kind == 0xD ? 2U * m_refSize : m_refSize;
            // A dictionary entry takes two references, one for the key and one for the value. With
            // 20 bytes left and 2-byte references, at most 20 / 4 = 5 entries fit. Checking this
            // before the reserve ties the memory used to the input's real size.
            if (!n || *n > (m_objectsEnd - position) / perEntry) {
                return std::nullopt;
            }
            result.children.reserve(static_cast<std::size_t>(*n * (kind == 0xD ? 2 : 1)));
            for (std::uint64_t i = 0; i < *n * (kind == 0xD ? 2 : 1); ++i) {
                const std::uint64_t child =
                    read_big_endian(m_bytes, position + i * m_refSize, m_refSize);
                // Children index the per-object arrays without further checks, so an out-of-range
                // number must stop here.
                if (child >= m_objectCount) {
                    return std::nullopt;
                }
                result.children.push_back(child);
            }
            return result;
        }
        default:
            return std::nullopt;
        }
        // Covers the fixed-size kinds; those with a count have returned already, after checking
        // against their advanced position.
        return result.payloadBytes <= available ? std::optional<ObjectShape>(std::move(result))
                                                : std::nullopt;
    }

    // The parser asserts that text holds no NUL character (and aborts the process when it does).
    bool holds_nul(std::uint64_t position, std::uint64_t length, bool wide) const {
        const std::string_view text = m_bytes.substr(position, length);
        if (!wide) {
            return text.find('\0') != std::string_view::npos;
        }
        // Steps by whole units, so the bytes 41 00 00 41 are not mistaken for a NUL: the two zeros
        // belong to different characters.
        for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
            if (text[i] == '\0' && text[i + 1] == '\0') {
                return true;
            }
        }
        return false;
    }

    // Depth-first over the object graph without recursion; every object is measured once, and
    // shared objects count once per reference, as the parser will copy them.
    bool visit(std::uint64_t root) {
        std::vector<Frame> stack;
        if (!open(root, stack)) {
            return false;
        }
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next < frame.shape.children.size()) {
                // The index advances before open() is called, because pushing a frame may move the
                // stack's storage and leave `frame` dangling. It is not used again after that
                // call.
                const std::uint64_t child = frame.shape.children[frame.next++];
                // A child that is still open is one of this object's own ancestors, so the list
                // contains a cycle and its expansion would never end.
                if (m_state[child] == State::open) {
                    return false;
                }
                if (m_state[child] == State::unvisited && !open(child, stack)) {
                    return false;
                }
                continue;
            }
            // All children are done by now, so their totals are final. An array that names one
            // 10-byte string three times gets 1 + 3 = 4 nodes and 30 payload bytes, though the
            // string was measured once.
            const std::uint64_t object = frame.object;
            std::uint64_t nodes = 1;
            std::uint64_t payload = frame.shape.payloadBytes;
            std::uint64_t depth = 0;
            for (const std::uint64_t child : frame.shape.children) {
                nodes = saturating_add(nodes, m_nodes[child]);
                payload = saturating_add(payload, m_payload[child]);
                depth = std::max(depth, m_depth[child]);
            }
            m_nodes[object] = nodes;
            m_payload[object] = payload;
            // An object without children has depth 1, so the top object's depth counts every
            // level, leaves included.
            m_depth[object] = depth + 1;
            m_state[object] = State::done;
            stack.pop_back();
            // A container is never smaller than what it holds, so the walk can give up at the
            // first object over a limit.
            if (stack.size() > static_cast<std::size_t>(kPropertyListNestingLimit) ||
                nodes > kNodeLimit || payload > kByteLimit) {
                return false;
            }
        }
        return true;
    }

    // Call only for an unvisited object. The stack size is tested before the push, so it bounds
    // the memory a long chain of references can take.
    bool open(std::uint64_t object, std::vector<Frame>& stack) {
        std::optional<ObjectShape> objectShape = shape(object);
        if (!objectShape || stack.size() > static_cast<std::size_t>(kPropertyListNestingLimit)) {
            return false;
        }
        m_state[object] = State::open;
        stack.push_back(Frame{object, std::move(*objectShape)});
        return true;
    }

    std::string_view m_bytes;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    std::uint64_t m_objectCount = 0;
    std::uint64_t m_tableOffset = 0;
    std::uint64_t m_objectsEnd = 0;
    std::vector<State> m_state;
    // This array and the two after it are indexed by object number, and an entry means something
    // only once that object's state is done.
    std::vector<std::uint64_t> m_nodes;
    std::vector<std::uint64_t> m_payload;
    std::vector<std::uint64_t> m_depth;
};

// Reading the whole name matters: "<array/>" yields "array", while "<dictionary>" does not pass
// for "dict".
bool is_name_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':' || c == '.';
}

} // namespace

bool binary_property_list_within_limits(std::string_view bytes) {
    return BinaryListWalk(bytes).run();
}

bool xml_property_list_within_limits(std::string_view bytes) {
    // Counts opening and closing array and dict tags outside comments, declarations and character
    // data; a closing tag the parser would not see could only hide nesting, so those are skipped
    // the way the parser skips them.
    // No XML document holds a NUL byte; the parser would cut text at one.
    if (bytes.find('\0') != std::string_view::npos) {
        return false;
    }
    // The first match wins, so "<!" has to come last: it is also a prefix of the comment and CDATA
    // openings, and would end those sections at their first ">".
    static constexpr std::pair<std::string_view, std::string_view> skipped[] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
    int depth = 0;
    std::size_t position = bytes.find('<');
    while (position != std::string_view::npos) {
        const std::string_view rest = bytes.substr(position);
        const auto* skip =
            std::find_if(std::begin(skipped), std::end(skipped),
                         [&](const auto& pair) { return rest.starts_with(pair.first); });
        if (skip != std::end(skipped)) {
            // The search starts behind the opening characters, so these cannot serve as part of
            // the section's own end.
            const std::size_t end = bytes.find(skip->second, position + skip->first.size());
            // The section runs to the end of the input, so there is no further tag to count.
            if (end == std::string_view::npos) {
                return true;
            }
            position = bytes.find('<', end + skip->second.size());
            continue;
        }
        std::size_t nameStart = position + 1;
        const bool closing = nameStart < bytes.size() && bytes[nameStart] == '/';
        if (closing) {
            ++nameStart;
        }
        std::size_t nameEnd = nameStart;
        while (nameEnd < bytes.size() && is_name_character(bytes[nameEnd])) {
            ++nameEnd;
        }
        const std::string_view name = bytes.substr(nameStart, nameEnd - nameStart);
        if (name == "array" || name == "dict") {
            const std::size_t tagEnd = bytes.find('>', nameEnd);
            // In "<array/>" the name ends at the slash and ">" comes one later, so the tag is
            // self-closing; in "<array>" the name ends at ">" itself.
            const bool selfClosing =
                tagEnd != std::string_view::npos && tagEnd > nameEnd && bytes[tagEnd - 1] == '/';
            if (closing) {
                // Surplus closing tags stop at zero; a negative depth would let later tags nest
                // beyond the limit.
                depth = std::max(depth - 1, 0);
            } else if (!selfClosing && ++depth > kPropertyListNestingLimit) {
                return false;
            }
        }
        // Continues right after this "<" rather than after the tag's end, so a tag that lacks its
        // ">" does not stop the count.
        position = bytes.find('<', position + 1);
    }
    return true;
}

} // namespace agendafetch
