// The encodings of the back-office exchange: zlib, Base64 and MD5.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kiv::codec {

// Standard alphabet with "=" padding, one line.
std::string base64Encode(const std::string& bytes);
// Characters outside the alphabet are skipped; decoding ends at the first "=".
std::string base64Decode(const std::string& text);

// zlib format (header and Adler-32 trailer), default level, one finishing
// pass; an empty input stays empty.
std::string deflate(const std::string& bytes);
// Inflates a zlib stream; nothing when the bytes do not inflate completely
// or the result would pass `maxBytes`.
std::optional<std::string> inflate(const std::string& bytes, size_t maxBytes = size_t(64) << 20);

// MD5 of the bytes as 32 hex digits.
std::string md5Hex(const std::string& bytes, bool upperCase);

}  // namespace kiv::codec
