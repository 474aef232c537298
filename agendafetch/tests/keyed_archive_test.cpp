/*
 * Checks that keyed archives decode into plain values and that damaged or oversized ones are
 * refused with the right error, and does the same for the property list parser beneath.
 * Well-formed archives come from the archive writer, while `raw_archive` sets the object table
 * directly and `binary_list` sets single bytes, so that references, offsets and counts can be
 * wrong on purpose. `failure_of` turns the thrown `ArchiveFailure` into a value to compare. The
 * parser reports a refusal by an empty result instead of an exception.
 */
#include "agendafetch/keyed_archive.h"
#include "agendafetch/property_list.h"
#include "agendafetch/tests/archive_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace agendafetch {
namespace {

using testing::date;
using testing::dict;
using testing::keyed_archive;
using testing::PlistFormat;
using testing::property_list_bytes;
using testing::text;

// A reference is an index into the `$objects` table, where entry 0 holds "$null" by convention.
Value uid(std::uint64_t index) {
    return Value(Value::Uid{index});
}
Value integer(std::int64_t number) {
    return Value(number);
}

// An archive written directly: the given object table with the root reference `root`.
std::string raw_archive(Value::Array objects, Value root,
                        PlistFormat format = PlistFormat::binary) {
    // The table is used as given: callers put "$null" at index 0 themselves and number their
    // references to match. Nothing checks the references, which is what the tests on broken ones
    // need.
    return property_list_bytes(dict({{"$archiver", text("NSKeyedArchiver")},
                                     {"$top", dict({{"root", std::move(root)}})},
                                     {"$objects", Value(std::move(objects))}}),
                               format);
}

// Other exception types pass through and fail the test.
ArchiveError failure_of(const std::string& bytes) {
    try {
        (void)archive(bytes);
    } catch (const ArchiveFailure& failure) {
        return failure.error();
    }
    // Marks the test as failed when nothing was thrown. The value returned afterwards only
    // satisfies the signature, and may match the expected one without hiding the failure.
    ADD_FAILURE() << "archive decoded";
    return ArchiveError::unreadable;
}

TEST(KeyedArchive, ResolvesReferencesAndDropsClasses) {
    // A date is archived as an object holding seconds since 2001-01-01, which is 978307200 in Unix
    // time. What remains after its class is dropped is a dictionary with `NS.time` 10.5, not a
    // date value.
    const Value decoded = archive(keyed_archive(dict({{"title", text("Standup")},
                                                      {"startDate", date(978307200 + 10.5)},
                                                      {"notes", Value()},
                                                      {"count", integer(-3)},
                                                      {"flag", Value(true)},
                                                      {"nested", dict({{"k", text("v")}})}})));
    EXPECT_EQ(decoded, dict({{"title", text("Standup")},
                             {"startDate", dict({{"NS.time", Value(10.5)}})},
                             {"notes", Value()},
                             {"count", integer(-3)},
                             {"flag", Value(true)},
                             {"nested", dict({{"k", text("v")}})}}));
}

TEST(KeyedArchive, XmlReferenceDictionariesStayDictionaries) {
    // XML has no UID type: a reference is written as a {"CF$UID": n} dictionary and is not
    // followed.
    const std::string bytes =
        raw_archive({text("$null"), dict({{"a", uid(2)}}), text("x")}, uid(1), PlistFormat::xml);
    // Makes sure the writer really produced XML; a binary list would have true references and
    // would test something else.
    ASSERT_EQ(bytes.rfind("<?xml", 0), 0U);
    EXPECT_EQ(archive(bytes), dict({{"CF$UID", integer(1)}}));

    // A root that is a plain value and not a reference is accepted and returned as it is.
    const std::string inlineRoot =
        raw_archive({text("$null")}, dict({{"title", text("T")}}), PlistFormat::xml);
    EXPECT_EQ(archive(inlineRoot), dict({{"title", text("T")}}));
}

TEST(KeyedArchive, ResolvesListsAndKeepsTheLastOfRepeatedKeys) {
    // Shows the three kinds of list member: reference 2 becomes "x", reference 0 points at "$null"
    // and becomes a null value, and the inline number stays.
    const Value decoded = archive(
        raw_archive({text("$null"),
                     dict({{"list", Value(Value::Array{uid(2), uid(0), integer(1)})}}), text("x")},
                    uid(1)));
    EXPECT_EQ(decoded, dict({{"list", Value(Value::Array{text("x"), Value(), integer(1)})}}));
}

// The kinds of error follow the stages of decoding. Bytes that are no property list are
// unreadable; a readable list without a usable `$objects` and `$top` root is not a keyed archive;
// and a reference to entry 1 of a table with one entry is dangling.
TEST(KeyedArchive, ClassifiesBrokenArchives) {
    EXPECT_EQ(failure_of(""), ArchiveError::unreadable);
    EXPECT_EQ(failure_of("not a property list"), ArchiveError::unreadable);
    EXPECT_EQ(failure_of("bplist00garbage that is not a binary list"), ArchiveError::unreadable);
    EXPECT_EQ(failure_of(property_list_bytes(dict({{"$top", dict({{"root", uid(1)}})}}),
                                             PlistFormat::binary)),
              ArchiveError::notKeyedArchive);
    EXPECT_EQ(
        failure_of(property_list_bytes(
            dict({{"$objects", Value(Value::Array{})}, {"$top", dict({})}}), PlistFormat::binary)),
        ArchiveError::notKeyedArchive);
    EXPECT_EQ(failure_of(property_list_bytes(Value(Value::Array{}), PlistFormat::binary)),
              ArchiveError::notKeyedArchive);
    EXPECT_EQ(failure_of(raw_archive({text("$null")}, uid(1))), ArchiveError::danglingReference);
}

TEST(KeyedArchive, ReferenceLoopsEndAtTheDepthLimit) {
    // Object 1 contains itself. No separate loop detection is needed, because following the
    // reference adds depth until the limit stops it.
    EXPECT_EQ(failure_of(raw_archive({text("$null"), dict({{"self", uid(1)}})}, uid(1))),
              ArchiveError::tooDeep);

    // Root reference (depth 0) -> object 1 (depth 1) -> its member (2) -> object 2 (3) ... so the
    // twelfth object lies at depth 23 and its member at 24, the deepest accepted.
    auto chain = [](bool leafByReference) {
        Value::Array objects{text("$null")};
        for (std::uint64_t i = 1; i < 12; ++i) {
            objects.push_back(dict({{"next", uid(i + 1)}}));
        }
        // Object i lies at depth 2i − 1, so object 12 is at 23 and its member at 24. An inline
        // number ends there, while a reference leads on to object 13 at depth 25, one too deep.
        objects.push_back(dict({{"leaf", leafByReference ? uid(13) : integer(1)}}));
        // Present in both variants, so the failing one cannot fail for a missing object instead of
        // for depth.
        objects.push_back(integer(1));
        return raw_archive(std::move(objects), uid(1));
    };
    EXPECT_NO_THROW((void)archive(chain(false)));
    EXPECT_EQ(failure_of(chain(true)), ArchiveError::tooDeep);
}

TEST(KeyedArchive, SharedReferencesCannotMultiplyWithoutBound) {
    // Each level refers to the next twenty times: 20^7 values if expanded naively, all within
    // the depth limit (each level adds three: object, list, reference).
    Value::Array objects{text("$null")};
    // Seven levels need only nine table entries, yet expand to 1.28 billion leaves. The leaf lies
    // at depth 22, below the limit of 24, so the depth check cannot catch this and the total size
    // has to be bounded separately.
    for (std::uint64_t level = 1; level <= 7; ++level) {
        Value::Array fanOut(20, uid(level + 1));
        objects.push_back(dict({{"items", Value(std::move(fanOut))}}));
    }
    objects.push_back(text("leaf"));
    EXPECT_EQ(failure_of(raw_archive(std::move(objects), uid(1))), ArchiveError::tooLarge);
}

TEST(KeyedArchive, TextThatIsNotUtf8MakesTheListUnreadable) {
    // Binary lists store such text as bytes, handed over unchecked.
    std::string bytes = keyed_archive(dict({{"title", text("ABCDEFGH")}}));
    // The replacement is eight bytes long like the original, so the lengths and offsets in the
    // list stay valid and only the encoding is wrong. The literal is split because E and F are hex
    // digits and would otherwise be taken into the `\xfe` escape.
    bytes.replace(bytes.find("ABCDEFGH"), 8,
                  "AB\xff\xfe"
                  "EFGH");
    EXPECT_EQ(failure_of(bytes), ArchiveError::unreadable);
}

// Hand-made binary property lists: header, objects, offset table (two bytes per offset) and the
// 32-byte trailer.
std::string binary_list(const std::string& objects, const std::vector<std::uint16_t>& offsets,
                        std::uint8_t referenceSize, std::uint64_t top) {
    // Offsets count from the start of the file, so the first object after the eight-byte header is
    // at 8.
    std::string bytes = "bplist00" + objects;
    const std::uint64_t table = bytes.size();
    for (const std::uint16_t offset : offsets) {
        bytes += static_cast<char>(offset >> 8);
        bytes += static_cast<char>(offset & 0xFF);
    }
    // Six zero bytes, the two sizes and three big-endian 64-bit fields (object count, top object,
    // table position) add up to the 32 bytes.
    std::string trailer(6, '\0');
    trailer += static_cast<char>(2);
    trailer += static_cast<char>(referenceSize);
    for (const std::uint64_t field : {static_cast<std::uint64_t>(offsets.size()), top, table}) {
        for (int shift = 56; shift >= 0; shift -= 8) {
            trailer += static_cast<char>((field >> shift) & 0xFF);
        }
    }
    return bytes + trailer;
}

TEST(AgendafetchPropertyList, RefusesBinaryListsThatWouldExhaustTheParser) {
    // Object i is an array holding object i+1 fifteen times: 15^9 nodes once expanded.
    std::string objects;
    std::vector<std::uint16_t> offsets;
    for (int i = 0; i < 10; ++i) {
        // Each array takes 18 bytes, three for its header and fifteen one-byte references, so the
        // offsets run 8, 26, 44 and so on. The whole object area is 163 bytes.
        offsets.push_back(static_cast<std::uint16_t>(8 + objects.size()));
        if (i == 9) {
            objects += '\x00';
        } else {
            objects += '\xAF';
            objects += '\x10';
            objects += '\x0F';
            objects += std::string(15, static_cast<char>(i + 1));
        }
    }
    EXPECT_FALSE(PropertyList::parse(binary_list(objects, offsets, 1, 0)));

    // An array that holds itself.
    EXPECT_FALSE(PropertyList::parse(binary_list(std::string("\xA1\x00", 2), {8}, 1, 0)));
    // An offset past the objects, and a count running past the end.
    EXPECT_FALSE(PropertyList::parse(binary_list("\x09", {200}, 1, 0)));
    EXPECT_FALSE(PropertyList::parse(binary_list("\x5F\x10\x7F", {8}, 1, 0)));
    // A top object past the table.
    EXPECT_FALSE(PropertyList::parse(binary_list("\x09", {8}, 1, 3)));
    // Text holding NUL, as a dictionary key (which would abort the parser) and as UTF-16.
    EXPECT_FALSE(PropertyList::parse(binary_list(std::string("\xD1\x01\x02\x53"
                                                             "a\0b\x09",
                                                             8),
                                                 {8, 11, 15}, 1, 0)));
    EXPECT_FALSE(
        PropertyList::parse(binary_list(std::string("\x62\x00\x41\x00\x00", 5), {8}, 1, 0)));
    // The explicit length of 35 keeps the NUL and the text after it; without it the string would
    // stop at the NUL.
    EXPECT_FALSE(PropertyList::parse(std::string("<plist><string>a\0b</string></plist>", 35)));
}

TEST(AgendafetchPropertyList, RefusesDeepNestingAndAcceptsOrdinaryLists) {
    std::string deepBinary;
    std::vector<std::uint16_t> offsets;
    for (int i = 0; i < 200; ++i) {
        offsets.push_back(static_cast<std::uint16_t>(8 + deepBinary.size()));
        // Object i is an array with object i + 1 as its only member, and the last is a plain
        // value. With 200 objects the indexes still fit the one-byte reference size.
        deepBinary +=
            i == 199 ? std::string(1, '\x09') : std::string("\xA1") + static_cast<char>(i + 1);
    }
    EXPECT_FALSE(PropertyList::parse(binary_list(deepBinary, offsets, 1, 0)));

    std::string deepXml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < 10000; ++i) {
        deepXml += "<array>";
    }
    EXPECT_FALSE(PropertyList::parse(deepXml));
    // Closing tags hidden in comments do not lower the count.
    std::string commented = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < 200; ++i) {
        commented += "<array><!-- </array> -->";
    }
    EXPECT_FALSE(PropertyList::parse(commented));

    // A hundred levels, properly closed, must still parse, so the limit may not be lowered below
    // that.
    std::string nested = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < 100; ++i) {
        nested += "<array>";
    }
    for (int i = 0; i < 100; ++i) {
        nested += "</array>";
    }
    nested += "</plist>";
    EXPECT_TRUE(PropertyList::parse(nested));
    // The smallest list `binary_list` can make is accepted, which shows that the refusals above
    // come from the planted defects and not from the builder's header or trailer.
    const std::optional<PropertyList> single = PropertyList::parse(binary_list("\x09", {8}, 1, 0));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->root().scalar(), Value(true));
}

} // namespace
} // namespace agendafetch
