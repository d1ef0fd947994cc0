/*
 * Checks parseStrictJson, which turns text into a JSON document but throws FormatError for input a
 * lenient reader would take: repeated member names, comments, bad UTF-8 or surrogates, NUL bytes,
 * trailing text, nesting past kStrictJsonMaxDepth and text past kStrictJsonMaxBytes. Accepted
 * documents keep their members in source order.
 */
#include "core/base/errors.h"
#include "core/base/strictjson.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marqen {
namespace {

struct Refused
{
    const char *name;
    std::string text;
};

// Depth 3 gives "[[[]]]": empty arrays nested that many levels deep.
std::string nested(int depth)
{
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

TEST(StrictJson, RefusesWhatALenientReaderWouldAccept)
{
    // The NUL cases are built with an explicit length (15 and 7 bytes), so the string keeps the
    // byte and the text after it.
    const std::vector<Refused> cases = {
        {"empty", ""},
        {"truncated", R"({"a":[1,2)"},
        {"trailing text", R"({"a":1} {"b":2})"},
        {"duplicate member", R"({"a":1,"a":1})"},
        {"duplicate member deep inside", R"({"x":[{"id":"1","id":"2"}]})"},
        {"comment", "{\"a\":1 /* x */}"},
        {"single quotes", "{'a':1}"},
        {"invalid UTF-8 byte", "{\"a\":\"\xff\"}"},
        {"overlong UTF-8", "{\"a\":\"\xc0\xaf\"}"},
        {"lone high surrogate", R"(["\ud800"])"},
        {"lone low surrogate", R"(["\udc00x"])"},
        {"nul byte before trailing text", std::string("{\"a\":1}\0{\"b\":2}", 15)},
        {"nul byte inside a string", std::string("[\"a\0b\"]", 7)},
        {"nesting of 65", nested(65)},
        {"deep nesting that would exhaust a recursive reader", std::string(200000, '[')},
    };
    for (const Refused &c : cases) {
        // Any exception other than FormatError escapes the loop, and gtest reports it as a failure
        // of the whole test.
        try {
            (void)parseStrictJson(c.text);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const FormatError &e) {
            // Every refusal carries the same fixed message, whatever its cause.
            EXPECT_STREQ(e.what(), "ملف النسخة غير صالح") << c.name;
        }
    }
}

TEST(StrictJson, KeepsMemberOrderAndAcceptsTheLimits)
{
    const auto doc = parseStrictJson(R"({"z":1,"a":{"a":2},"m":[{"a":3},{"a":4}],"t":"نص"})");
    std::vector<std::string> keys;
    for (const auto &item : doc.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m", "t"}));
    EXPECT_EQ(doc["m"][1]["a"], 4);
    EXPECT_EQ(doc["t"], "نص");
    // The same name in sibling objects is not a repetition.
    EXPECT_NO_THROW((void)parseStrictJson(R"([{"id":1},{"id":2}])"));
    // Exactly the depth limit is accepted while 65 levels are refused, so both checks hold only
    // while the limit stays below 65.
    EXPECT_NO_THROW((void)parseStrictJson(nested(kStrictJsonMaxDepth)));
    // The escaped surrogate pair must join into a single four-byte UTF-8 character, not two
    // separately encoded halves.
    EXPECT_EQ(parseStrictJson("\"\\ud83d\\ude00\"").get<std::string>(), "\xf0\x9f\x98\x80");
}

TEST(StrictJson, RefusesTextOverTheSizeLimitBeforeReadingIt)
{
    // The content is valid JSON (the number 1 followed by spaces), so its size is the only reason
    // to refuse it; one byte fewer, exactly the limit, parses to 1.
    std::string text(kStrictJsonMaxBytes + 1, ' ');
    text.front() = '1';
    EXPECT_THROW((void)parseStrictJson(text), FormatError);
    text.pop_back();
    EXPECT_EQ(parseStrictJson(text), 1);
}

} // namespace
} // namespace marqen
