// A minimal JSON reader for the tests' talks with the test back office.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Reads JSON text into a tree of values by recursive descent. The parse functions share one index
// by reference, and each leaves it just past what it consumed, so the caller carries on from
// there. Separators are stepped over without being checked, so the input is expected to be well
// formed. Lookups on the finished tree do not fail: a missing key or index gives a Null value.
struct Json {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Json> array;
  std::map<std::string, Json> object;

  // Returns a shared Null for an absent key, so lookups can be chained through missing levels
  // without inserting anything.
  const Json& operator[](const std::string& key) const {
    static const Json none;
    auto it = object.find(key);
    return it == object.end() ? none : it->second;
  }
  const Json& operator[](size_t i) const {
    static const Json none;
    return i < array.size() ? array[i] : none;
  }
  size_t size() const { return kind == Array ? array.size() : object.size(); }

  static Json parse(const std::string& text) {
    size_t i = 0;
    return parseValue(text, i);
  }

 private:
  static void space(const std::string& s, size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
  }
  // Writes the lead byte first, then six bits per following byte: 0x4E2D becomes E4 B8 AD.
  static void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) out += char(cp);
    else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 63)); }
    else if (cp < 0x10000) { out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 63)); out += char(0x80 | (cp & 63)); }
    else { out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 63)); out += char(0x80 | ((cp >> 6) & 63)); out += char(0x80 | (cp & 63)); }
  }
  static std::string parseString(const std::string& s, size_t& i) {
    std::string out;
    ++i;  // opening quote
    while (i < s.size() && s[i] != '"') {
      char c = s[i++];
      if (c != '\\') { out += c; continue; }
      char e = s[i++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          unsigned cp = std::strtoul(s.substr(i, 4).c_str(), nullptr, 16);
          i += 4;
          if (cp >= 0xD800 && cp < 0xDC00 && s.compare(i, 2, "\\u") == 0) {
            unsigned lo = std::strtoul(s.substr(i + 2, 4).c_str(), nullptr, 16);
            i += 6;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          }
          appendUtf8(out, cp);
          break;
        }
        // Covers the escaped quote, backslash and slash, which stand for themselves.
        default: out += e;
      }
    }
    ++i;
    return out;
  }
  static Json parseValue(const std::string& s, size_t& i) {
    space(s, i);
    Json j;
    if (i >= s.size()) return j;
    char c = s[i];
    if (c == '{') {
      j.kind = Object;
      ++i;
      space(s, i);
      // An empty object has to leave here, because the loop starts by reading a key.
      if (s[i] == '}') { ++i; return j; }
      while (i < s.size()) {
        space(s, i);
        std::string key = parseString(s, i);
        space(s, i);
        ++i;  // colon
        j.object[key] = parseValue(s, i);
        space(s, i);
        // Steps over the comma or the brace alike; only the brace ends the object.
        if (s[i++] == '}') break;
      }
    } else if (c == '[') {
      j.kind = Array;
      ++i;
      space(s, i);
      if (s[i] == ']') { ++i; return j; }
      while (i < s.size()) {
        j.array.push_back(parseValue(s, i));
        space(s, i);
        if (s[i++] == ']') break;
      }
    } else if (c == '"') {
      j.kind = String;
      j.string = parseString(s, i);
    } else if (s.compare(i, 4, "true") == 0) {
      j.kind = Bool; j.boolean = true; i += 4;
    } else if (s.compare(i, 5, "false") == 0) {
      j.kind = Bool; i += 5;
    } else if (s.compare(i, 4, "null") == 0) {
      // Only the index moves, as kind already starts as Null.
      i += 4;
    } else {
      j.kind = Number;
      char* end = nullptr;
      j.number = std::strtod(s.c_str() + i, &end);
      // strtod reports where the number stopped, which becomes the next position to read.
      i = static_cast<size_t>(end - s.c_str());
    }
    return j;
  }
};

}  // namespace testsupport
