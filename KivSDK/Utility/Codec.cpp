/*
 * Turns byte strings into the forms used for exchange and back: Base64 through tables built at
 * compile time, zlib streams, and MD5 as hex text. Compression first tries a state kept for the
 * thread and reset between calls, and falls back on compress2 when that fails. Decompression grows
 * its output in chunks under a size limit. Corrupt zlib data gives no result at all, while Base64
 * decoding returns whatever it could read.
 */
#include "KivSDK/Utility/Codec.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace kiv::codec {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<signed char, 256> decodeTable() {
  std::array<signed char, 256> t{};
  // Minus one marks a byte outside the alphabet; zero would mean the letter A.
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
  return t;
}
constexpr auto kDecode = decodeTable();
}  // namespace

namespace {
// Every 12 bits of input as its two output characters.
struct PairTable {
  char pairs[4096][2];
  constexpr PairTable() : pairs() {
    for (int i = 0; i < 4096; ++i) {
      // The upper six bits pick the first character and the lower six the second: 0x4D6, the first
      // 12 bits of "Man", gives 19 and 22, which are "TW".
      pairs[i][0] = kAlphabet[i >> 6];
      pairs[i][1] = kAlphabet[i & 63];
    }
  }
};
constexpr PairTable kPairs;
}  // namespace

std::string base64Encode(const std::string& bytes) {
  std::string out;
  // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.resize((bytes.size() + 2) / 3 * 4);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char* o = out.data();
  size_t n = bytes.size(), i = 0;
  // Written as a sum because n - 2 would wrap round for inputs shorter than two bytes.
  for (; i + 2 < n; i += 3) {
    uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
    std::memcpy(o, kPairs.pairs[v >> 12], 2);
    std::memcpy(o + 2, kPairs.pairs[v & 0xFFF], 2);
    o += 4;
  }
  // One leftover byte gives two characters and "==", two give three characters and "=".
  if (i < n) {
    uint32_t v = uint32_t(in[i]) << 16;
    if (i + 1 < n) v |= uint32_t(in[i + 1]) << 8;
    *o++ = kAlphabet[(v >> 18) & 63];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
    *o++ = '=';
  }
  return out;
}

std::string base64Decode(const std::string& text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : text) {
    if (c == '=') break;
    int v = kDecode[c];
    if (v < 0) continue;
    // Bits already written are not cleared; they drift out at the top of acc, and the shift and
    // mask below pick only the next byte. Fewer than eight bits left at the end are dropped.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

namespace {
// The deflate state of a thread, set up once and reset for each document:
// setting it up (a quarter of a megabyte, cleared) costs more than
// compressing a small request. Its output is compress2's, byte for byte.
class Deflater {
 public:
  Deflater() { ready_ = deflateInit(&zs_, Z_DEFAULT_COMPRESSION) == Z_OK; }
  ~Deflater() {
    if (ready_) deflateEnd(&zs_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // False when the state cannot be used (then compress2 does the work).
  bool compress(const std::string& bytes, std::string& out) {
    // The size limit keeps both the length and its bound within zlib's uInt counters.
    if (!ready_ || bytes.size() > std::numeric_limits<uInt>::max() / 2 || deflateReset(&zs_) != Z_OK) return false;
    uLong bound = deflateBound(&zs_, static_cast<uLong>(bytes.size()));
    out.resize(bound);
    zs_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs_.avail_in = static_cast<uInt>(bytes.size());
    zs_.next_out = reinterpret_cast<Bytef*>(out.data());
    zs_.avail_out = static_cast<uInt>(bound);
    // The buffer holds the full deflateBound, so a single finishing call can reach the end of the
    // stream.
    if (::deflate(&zs_, Z_FINISH) != Z_STREAM_END) return false;
    out.resize(zs_.total_out);
    return true;
  }

 private:
  z_stream zs_{};
  bool ready_ = false;
};
}  // namespace

std::string deflate(const std::string& bytes) {
  if (bytes.empty()) return std::string();
  std::string out;
  thread_local Deflater deflater;
  if (deflater.compress(bytes, out)) return out;
  uLongf bound = compressBound(static_cast<uLong>(bytes.size()));
  // The failed attempt may have left the buffer with another size or content, so it is set up
  // afresh.
  out.assign(bound, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &bound, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return std::string();
  out.resize(bound);
  return out;
}

std::optional<std::string> inflate(const std::string& bytes, size_t maxBytes) {
  if (bytes.empty()) return std::nullopt;
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return std::nullopt;
  // Releases the inflate state on each of the return paths below.
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
  std::string out;
  // One byte beyond the limit is allowed for, so that a result of exactly maxBytes can be told
  // from one that is too long. A 10-byte input under the default limit starts with a chunk of
  // 4096.
  size_t chunk = std::min<size_t>(std::max<size_t>(bytes.size() * 4, 4096), maxBytes + 1);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  zs.avail_in = static_cast<uInt>(bytes.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (out.size() > maxBytes) return std::nullopt;
    size_t have = out.size();
    size_t grow = std::min(chunk, maxBytes + 1 - have);
    if (grow == 0) return std::nullopt;
    out.resize(have + grow);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + have);
    zs.avail_out = static_cast<uInt>(grow);
    rc = ::inflate(&zs, Z_NO_FLUSH);
    // Cuts off what zlib did not fill, so the size of out is again the number of real bytes.
    out.resize(have + (grow - zs.avail_out));
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK) return std::nullopt;                 // corrupt data
    if (zs.avail_in == 0 && zs.avail_out != 0) return std::nullopt;  // truncated
    // Doubling keeps the number of rounds small for large results; the 8 MB cap stops a single
    // step from growing without limit.
    chunk = std::min<size_t>(chunk * 2, size_t(8) << 20);
  }
  if (out.size() > maxBytes) return std::nullopt;
  return out;
}

std::string md5Hex(const std::string& bytes, bool upperCase) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // Fetched once: an implicit fetch looks the algorithm up in the providers
  // at every digest.
  static EVP_MD* const fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
  EVP_Digest(bytes.data(), bytes.size(), digest, &len, fetched ? fetched : EVP_md5(), nullptr);
  const char* hex = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

}  // namespace kiv::codec
