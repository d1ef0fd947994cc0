/*
 * Parses JSON from outside through nlohmann's SAX interface, with a builder that assembles the
 * ordered_json tree itself. Because the builder does its own assembly, it can stop the parse by
 * returning false at a repeated member name or at nesting past kStrictJsonMaxDepth.
 * parseStrictJson checks the size and NUL bytes first, then runs the SAX parse. It turns every
 * refusal, and every parser exception, into the same FormatError.
 */
#include "core/base/strictjson.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/base/errors.h"

namespace marqen {

namespace {

using Json = nlohmann::ordered_json;

const char *const kInvalidFileMessage = "ملف النسخة غير صالح";

// Builds the document like nlohmann's own DOM parser, but stops at the first repeated member name or too deep a
// nesting instead of keeping the last value.
class StrictDomBuilder
{
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit StrictDomBuilder(Json &root) : m_root(root) {}

    bool null() { return addValue(Json(nullptr)); }
    bool boolean(bool value) { return addValue(Json(value)); }
    bool number_integer(number_integer_t value) { return addValue(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return addValue(Json(value)); }
    bool number_float(number_float_t value, const string_t &) { return addValue(Json(value)); }
    bool string(string_t &value) { return addValue(Json(std::move(value))); }
    // Returning false ends the parse, so a binary value is refused like any other fault.
    bool binary(binary_t &) { return false; }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }

    // Each open object has its own set of names. The same name may appear in two different
    // objects, but not twice in one.
    bool key(string_t &name)
    {
        auto &frame = m_stack.back();
        if (!frame.names.insert(name).second) {
            return false;
        }
        m_key = std::move(name);
        return true;
    }

    // Turns every syntax error into a false result from sax_parse.
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    struct Frame
    {
        Json *value;
        std::unordered_set<std::string> names;
    };

    // A value becomes the root when no container is open, is appended when the open container is
    // an array, and otherwise is stored under the last key. The returned pointer stays valid
    // because a parent gets no new member while its child is still open on the stack.
    Json *place(Json &&value)
    {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json &parent = *m_stack.back().value;
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Json &slot = parent[m_key];
        slot = std::move(value);
        return &slot;
    }

    bool addValue(Json &&value)
    {
        place(std::move(value));
        return true;
    }

    bool open(Json &&container)
    {
        // The depth counts the open containers. With a limit of 64, the 65th nested array or
        // object is refused, while scalars inside the 64th are still accepted.
        if (static_cast<int>(m_stack.size()) >= kStrictJsonMaxDepth) {
            return false;
        }
        Json *placed = place(std::move(container));
        m_stack.push_back(Frame{placed, {}});
        return true;
    }

    bool close()
    {
        // Each end event follows its matching start, so the stack is never empty here.
        m_stack.pop_back();
        return true;
    }

    Json &m_root;
    std::vector<Frame> m_stack;
    // The name passed to the most recent key(); the next place() into an object stores its value
    // under this name.
    std::string m_key;
};

} // namespace

Json parseStrictJson(std::string_view text)
{
    // The JSON reader takes a NUL byte for the end of the text and would ignore whatever follows it; a raw NUL is
    // never valid JSON, inside strings or out.
    if (text.size() > kStrictJsonMaxBytes || text.find('\0') != std::string_view::npos) {
        // Every refusal carries the same message, so the caller cannot tell one kind of fault from
        // another.
        throw FormatError(kInvalidFileMessage);
    }
    Json root;
    StrictDomBuilder builder(root);
    bool ok = false;
    try {
        // sax_parse reads strictly by default, so text after the document makes the parse fail. It
        // returns false as soon as a builder callback does.
        ok = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::exception &) {
        ok = false;
    }
    if (!ok) {
        throw FormatError(kInvalidFileMessage);
    }
    return root;
}

} // namespace marqen
