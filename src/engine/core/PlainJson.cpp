/*
 * Parses a restricted form of JSON in one forward pass and gives up at the first byte it does not
 * handle, without saying why. Value looks at the next byte and hands over to the reader for that
 * kind, and Object and Array call Value again for their contents. They all advance one shared
 * cursor, and a false from any of them travels straight up to ReadPlainJson, which then drops the
 * partly built document.
 */
#include "engine/core/PlainJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace engine {
namespace {

using Json = nlohmann::json;

// Does not own the text, which must outlive the reader. A reader is good for one Document call,
// since the cursor is not rewound.
class Reader {
 public:
  Reader(std::string_view text, std::size_t maxDepth) : p_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

  bool Document(Json& out) {
    if (!Value(out, 0)) return false;
    // Value skips only the blanks before a value. After the trailing ones the cursor must be at
    // the end, so "1 2" is refused.
    Blank();
    return p_ == end_;
  }

 private:
  void Blank() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool Word(std::string_view word) {
    // The length is checked first, so the comparison cannot read past the end of the text.
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  bool Value(Json& out, std::size_t depth) {
    Blank();
    if (p_ == end_) return false;
    switch (*p_) {
      // The outermost container has depth 1: with maxDepth 1, [1] is read and [[1]] is refused.
      // The limit also bounds the recursion on the stack.
      case '{': return Object(out, depth + 1);
      case '[': return Array(out, depth + 1);
      case '"': {
        std::string text;
        if (!String(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't':
        out = true;
        return Word("true");
      case 'f':
        out = false;
        return Word("false");
      case 'n':
        out = nullptr;
        return Word("null");
      // Stray characters end up here too, and Number refuses whatever does not start with a minus
      // or a digit.
      default: return Number(out);
    }
  }

  bool Object(Json& out, std::size_t depth) {
    if (depth > maxDepth_) return false;
    ++p_;
    out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    Blank();
    if (p_ < end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    std::string key;
    for (;;) {
      Blank();
      // After a comma the loop comes back here and needs a quote, so a trailing comma as in
      // {"a":1,} is refused.
      if (p_ == end_ || *p_ != '"' || !String(key)) return false;
      Blank();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      Json value;
      if (!Value(value, depth)) return false;
      // A plain insert would keep the first of two equal keys.
      members.insert_or_assign(std::move(key), std::move(value));
      // String appends to its argument, so the moved-from key has to be emptied before the next
      // round.
      key.clear();
      Blank();
      if (p_ == end_) return false;
      if (*p_ == '}') {
        ++p_;
        return true;
      }
      if (*p_++ != ',') return false;
    }
  }

  bool Array(Json& out, std::size_t depth) {
    if (depth > maxDepth_) return false;
    ++p_;
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    Blank();
    if (p_ < end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      // The element is parsed in place. The reference to it stays good because nested calls grow
      // only their own containers, not this one.
      items.emplace_back();
      if (!Value(items.back(), depth)) return false;
      Blank();
      if (p_ == end_) return false;
      if (*p_ == ']') {
        ++p_;
        return true;
      }
      if (*p_++ != ',') return false;
    }
  }

  // Needs the cursor on the opening quote and `out` empty. Plain stretches are copied whole: `run`
  // marks where the current one starts, and it is flushed at each escape and at the closing quote.
  bool String(std::string& out) {
    ++p_;  // the opening quote
    const char* run = p_;
    for (;;) {
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') break;
      // JSON forbids raw control characters, and bytes from 0x80 up would need UTF-8 checking,
      // which is not done here.
      if (c < 0x20 || c >= 0x80) return false;
      if (c != '\\') {
        ++p_;
        continue;
      }
      out.append(run, p_);
      if (++p_ == end_) return false;
      switch (*p_) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u':
          if (!Escaped(out)) return false;
          break;
        default: return false;
      }
      run = ++p_;
    }
    out.append(run, p_);
    ++p_;  // the closing quote
    return true;
  }

  // Four hex digits after "\u"; false unless all four are there.
  bool Hex(std::uint32_t& unit) {
    // Five bytes: the 'u' under the cursor and its four digits.
    if (end_ - p_ < 5) return false;
    unit = 0;
    for (int k = 1; k <= 4; ++k) {
      const char c = p_[k];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return false;
      unit = unit * 16 + static_cast<std::uint32_t>(digit);
    }
    p_ += 4;  // left on the last digit
    return true;
  }

  // "\uXXXX" (p_ on the 'u'), a surrogate pair as one character, written out in UTF-8. A
  // surrogate without its other half is the full parser's to refuse.
  bool Escaped(std::string& out) {
    std::uint32_t code = 0;
    if (!Hex(code)) return false;
    if (code >= 0xDC00 && code <= 0xDFFF) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      std::uint32_t low = 0;
      // The cursor is on the last digit of the first half, so the second half's backslash and 'u'
      // are one and two bytes ahead.
      if (end_ - p_ < 3 || p_[1] != '\\' || p_[2] != 'u') return false;
      p_ += 2;
      if (!Hex(low) || low < 0xDC00 || low > 0xDFFF) return false;
      // D83D DE00: 0x3D shifted by 10 is 0xF400, and with 0x10000 and 0x200 added it makes
      // U+1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      // U+00E9 becomes the bytes C3 A9: the top bits 3 go in the first, the low six bits 0x29 in
      // the second.
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return true;
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  bool Number(Json& out) {
    const char* start = p_;
    const bool negative = p_ < end_ && *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
    // A leading zero stands alone: for "01" the cursor stops at the 1, and the caller refuses what
    // follows.
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    bool whole = true;
    if (p_ < end_ && *p_ == '.') {
      whole = false;
      ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      whole = false;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (whole && negative) {
      std::int64_t value = 0;
      // Out-of-range digits come back as an error, so an oversized whole number is refused, not
      // wrapped or rounded.
      const auto [stop, ec] = std::from_chars(start, p_, value);
      if (ec != std::errc() || stop != p_) return false;
      out = value;
      return true;
    }
    if (whole) {
      std::uint64_t value = 0;
      const auto [stop, ec] = std::from_chars(start, p_, value);
      if (ec != std::errc() || stop != p_) return false;
      out = value;
      return true;
    }
    double value = 0;
    // from_chars ignores the locale, so the decimal separator is a point on every system.
    const auto [stop, ec] = std::from_chars(start, p_, value);
    if (ec != std::errc() || stop != p_ || !std::isfinite(value)) return false;
    out = value;
    return true;
  }

  const char* p_;
  const char* end_;
  std::size_t maxDepth_;
};

}  // namespace

bool ReadPlainJson(std::string_view text, nlohmann::json& out, std::size_t maxDepth) {
  Json document;
  // Parsed into a local, so `out` keeps its old value when the text is refused.
  if (!Reader(text, maxDepth).Document(document)) return false;
  out = std::move(document);
  return true;
}

}  // namespace engine
