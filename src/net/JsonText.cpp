/*
 * Parse repairs invalid UTF-8, then a Reader builds the Value in one recursive pass. Stringify
 * writes compact JSON through AppendValue. NumberText prints numbers; doubles use the script-style
 * layout, which Stringify also uses. PlainText gives the script-like string form of a value for
 * GetText.
 */
#include "net/JsonText.h"

#include "base/Text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace net::json {

namespace {

// -1 for a non-hex character, which ReadHex4 takes as failure.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A strict JSON reader (RFC 8259, plus comments) that builds the document
// in one pass. The text is well-formed UTF-8 by the time it gets here; an
// escaped lone surrogate becomes U+FFFD. Nesting deeper than kMaxDepth is
// refused rather than risking the stack.
class Reader {
public:
    explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    // Any text left after the value fails, other than blanks and comments. ok_ catches an unclosed
    // block comment after the value, because SkipBlanks then leaves p_ at the end and the position
    // check alone would pass.
    bool ReadDocument(Value& out) {
        if (!ReadValue(out, 0)) return false;
        SkipBlanks();
        return ok_ && p_ == end_;
    }

private:
    // A value nested more than 1000 levels below the root fails the whole parse.
    static constexpr int kMaxDepth = 1000;
    // Below 32 members a repeated key is found by a linear scan. From 32 on, a map from name to
    // position is built once and then kept up to date.
    static constexpr size_t kIndexedObjectSize = 32;

    void SkipBlanks() {
        while (p_ < end_) {
            const char c = *p_;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++p_;
            } else if (c == '/' && end_ - p_ >= 2 && p_[1] == '/') {
                while (p_ < end_ && *p_ != '\n') ++p_;
            } else if (c == '/' && end_ - p_ >= 2 && p_[1] == '*') {
                const std::string_view rest(p_ + 2, static_cast<size_t>(end_ - p_ - 2));
                const size_t close = rest.find("*/");
                if (close == std::string_view::npos) {
                    ok_ = false;
                    p_ = end_;
                    return;
                }
                p_ += close + 4;
            } else {
                return;
            }
        }
    }

    // Only the word itself is checked. "nul" fails, and "nullx" passes here but then fails on the
    // trailing text.
    bool Literal(std::string_view word) {
        if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }

    bool ReadValue(Value& out, int depth) {
        SkipBlanks();
        if (p_ == end_ || depth > kMaxDepth) return false;
        switch (*p_) {
            case '{':
                return ReadObject(out, depth);
            case '[':
                return ReadArray(out, depth);
            case '"': {
                std::string text;
                if (!ReadString(text)) return false;
                out = std::move(text);
                return true;
            }
            case 't':
                out = true;
                return Literal("true");
            case 'f':
                out = false;
                return Literal("false");
            case 'n':
                out = nullptr;
                return Literal("null");
            // Anything else is tried as a number, which fails on a non-digit.
            default:
                return ReadNumber(out);
        }
    }

    // Members go straight into the object's container of key and value pairs, so their order in
    // the text is kept. A trailing comma, as in {"a":1,}, fails because a key must follow.
    bool ReadObject(Value& out, int depth) {
        ++p_;
        out = Value::object();
        Value::object_t::Container& members = *out.get_ptr<Value::object_t*>();
        std::unordered_map<std::string, size_t> index;  // only for large objects
        SkipBlanks();
        if (p_ < end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        while (true) {
            SkipBlanks();
            std::string key;
            if (p_ == end_ || *p_ != '"' || !ReadString(key)) return false;
            SkipBlanks();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            Value value;
            if (!ReadValue(value, depth + 1)) return false;
            // A repeated key keeps its first place and takes the last value.
            size_t at = members.size();
            // The scan does not stop early; it ends on the matching key. {"a":1,"b":2,"a":3} thus
            // becomes {"a":3,"b":2}.
            if (members.size() < kIndexedObjectSize) {
                for (size_t i = 0; i < members.size(); ++i) {
                    if (members[i].first == key) at = i;
                }
            } else {
                // emplace returns the stored position for a repeated key, or records
                // members.size() for a new key, which is where emplace_back then puts it.
                if (index.empty()) {
                    for (size_t i = 0; i < members.size(); ++i) index.emplace(members[i].first, i);
                }
                const auto [it, inserted] = index.emplace(key, members.size());
                at = it->second;
            }
            if (at < members.size()) {
                members[at].second = std::move(value);
            } else {
                members.emplace_back(std::move(key), std::move(value));
            }
            SkipBlanks();
            if (p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_++ != ',') return false;
        }
    }

    // Each element is added first and then parsed in place. A trailing comma fails because "]" is
    // not a value.
    bool ReadArray(Value& out, int depth) {
        ++p_;
        out = Value::array();
        auto& elements = *out.get_ptr<Value::array_t*>();
        SkipBlanks();
        if (p_ < end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        while (true) {
            elements.emplace_back();
            if (!ReadValue(elements.back(), depth + 1)) return false;
            SkipBlanks();
            if (p_ == end_) return false;
            if (*p_ == ']') {
                ++p_;
                return true;
            }
            if (*p_++ != ',') return false;
        }
    }

    // On failure p_ is not moved and -1 is returned.
    int ReadHex4() {
        if (end_ - p_ < 4) return -1;
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexValue(p_[i]);
            if (digit < 0) return -1;
            unit = unit * 16 + digit;
        }
        p_ += 4;
        return unit;
    }

    // Runs of plain bytes are copied at once. A raw byte below 0x20, an unknown escape or a
    // missing closing quote fails.
    bool ReadString(std::string& out) {
        ++p_;
        while (true) {
            const char* run = p_;
            while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20) ++p_;
            out.append(run, static_cast<size_t>(p_ - run));
            if (p_ == end_ || static_cast<unsigned char>(*p_) < 0x20) return false;
            if (*p_++ == '"') return true;
            if (p_ == end_) return false;
            const char escape = *p_++;
            switch (escape) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    const int unit = ReadHex4();
                    if (unit < 0) return false;
                    char32_t cp = static_cast<char32_t>(unit);
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        // A high surrogate counts only with a low one behind it.
                        const char* save = p_;
                        const int low = (end_ - p_ >= 2 && p_[0] == '\\' && p_[1] == 'u') ? (p_ += 2, ReadHex4()) : -1;
                        if (low >= 0xDC00 && low <= 0xDFFF) {
                            cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                 (static_cast<char32_t>(low) - 0xDC00);
                        } else {
                            p_ = save;
                            cp = 0xFFFD;
                        }
                    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                        // A low surrogate with no high one before it also becomes U+FFFD.
                        cp = 0xFFFD;
                    }
                    base::AppendUtf8(out, cp);
                    break;
                }
                default:
                    return false;
            }
        }
    }

    // The grammar is strict. A leading zero ends the digits, so "012" reads 0 and then fails on
    // "12". "-", ".5" and "1." fail.
    bool ReadNumber(Value& out) {
        const char* start = p_;
        if (p_ < end_ && *p_ == '-') ++p_;
        if (p_ == end_ || !IsDigit(*p_)) return false;
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ < end_ && IsDigit(*p_)) ++p_;
        }
        bool integral = true;
        if (p_ < end_ && *p_ == '.') {
            integral = false;
            ++p_;
            if (p_ == end_ || !IsDigit(*p_)) return false;
            while (p_ < end_ && IsDigit(*p_)) ++p_;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            integral = false;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !IsDigit(*p_)) return false;
            while (p_ < end_ && IsDigit(*p_)) ++p_;
        }
        // Integers try int64 first, then uint64 for positive values above the int64 range.
        // Anything larger, such as 2^64, falls through to a double.
        if (integral) {
            int64_t value = 0;
            if (std::from_chars(start, p_, value).ec == std::errc()) {
                out = value;
                return true;
            }
            uint64_t positive = 0;
            if (*start != '-' && std::from_chars(start, p_, positive).ec == std::errc()) {
                out = positive;
                return true;
            }
        }
        // The copy gives strtod a terminated string. A value too large for a double, such as
        // 1e400, becomes infinite, and Stringify then writes it as null.
        out = std::strtod(std::string(start, p_).c_str(), nullptr);
        return true;
    }

    const char* p_;
    const char* end_;
    bool ok_ = true;
};

void AppendNumber(std::string& out, const Value& number) { out += NumberText(number); }

void AppendString(std::string& out, const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

// Output has no blanks. Any type not handled below, such as null, is written as null.
void AppendValue(std::string& out, const Value& value) {
    switch (value.type()) {
        case Value::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, member] : value.items()) {
                if (!first) out += ',';
                first = false;
                AppendString(out, key);
                out += ':';
                AppendValue(out, member);
            }
            out += '}';
            break;
        }
        case Value::value_t::array: {
            out += '[';
            bool first = true;
            for (const Value& element : value) {
                if (!first) out += ',';
                first = false;
                AppendValue(out, element);
            }
            out += ']';
            break;
        }
        case Value::value_t::string:
            AppendString(out, value.get_ref<const std::string&>());
            break;
        case Value::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            break;
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned:
            AppendNumber(out, value);
            break;
        case Value::value_t::number_float: {
            const double d = value.get<double>();
            // NaN and the infinities have no JSON form, so they are written as null.
            out += std::isfinite(d) ? NumberText(d) : "null";
            break;
        }
        default:
            out += "null";
    }
}

}  // namespace

// Text that is not valid UTF-8 first goes through base::SanitizeUtf8, so the Reader gets text it
// can take as well-formed. Any syntax error gives nullopt.
std::optional<Value> Parse(std::string_view text) {
    std::string cleaned;
    if (!base::IsValidUtf8(text)) {
        cleaned = base::SanitizeUtf8(text);
        text = cleaned;
    }
    Value value;
    if (!Reader(text).ReadDocument(value)) return std::nullopt;
    return value;
}

std::string Stringify(const Value& value) {
    std::string out;
    AppendValue(out, value);
    return out;
}

std::string NumberText(const Value& number) {
    // is_number_integer is also true for unsigned values, hence the extra check.
    if (number.is_number_integer() && !number.is_number_unsigned()) return std::to_string(number.get<int64_t>());
    if (number.is_number_unsigned()) return std::to_string(number.get<uint64_t>());
    if (number.is_number_float()) return NumberText(number.get<double>());
    return {};
}

// Traces: 123 gives "1.23e+02", digits "123", k 3, n 3, so "123". 0.00015 gives digits "15" and n
// -3, so "0.00015". 1.5 gives n 1, so "1.5". 1e-7 gives n -6, so "1e-7". 1e21 gives n 22, so
// "1e+21".
std::string NumberText(double number) {
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number < 0 ? "-Infinity" : "Infinity";
    if (number == 0) return "0";

    // Shortest round-trip digits, then laid out by the script rules: plain
    // decimal for exponents from -6 to 20, exponent form otherwise.
    char buffer[64];
    // to_chars without a precision gives the shortest digits that read back to the same double.
    // The sign is added separately from fabs.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(number), std::chars_format::scientific);
    const std::string_view sci(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e)) {
        if (c != '.') digits += c;
    }
    const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;

    std::string out = number < 0 ? "-" : "";
    if (k <= n && n <= 21) {
        out += digits + std::string(static_cast<size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0." + std::string(static_cast<size_t>(-n), '0') + digits;
    } else {
        out += digits.substr(0, 1);
        if (k > 1) out += "." + digits.substr(1);
        out += n - 1 >= 0 ? "e+" : "e-";
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

// Strings come without quotes and null gives "". Arrays are joined with commas recursively, so
// [1,[2,3]] gives "1,2,3" and [null,1] gives ",1".
std::string PlainText(const Value& value) {
    switch (value.type()) {
        case Value::value_t::string:
            return value.get<std::string>();
        case Value::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned:
        case Value::value_t::number_float:
            return NumberText(value);
        case Value::value_t::array: {
            std::string out;
            bool first = true;
            for (const Value& element : value) {
                if (!first) out += ',';
                first = false;
                out += PlainText(element);
            }
            return out;
        }
        case Value::value_t::object:
            return "[object Object]";
        default:
            return {};
    }
}

}  // namespace net::json
