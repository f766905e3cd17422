#include "platform/foundation/password_check.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

namespace phone {

namespace {

constexpr const char* kScheme = "pbkdf2-sha256";
constexpr int kIterations = 100000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;  // one SHA-256 block of output
// A stored value asking for more rounds than this is taken as damaged rather
// than left to hold the caller for minutes.
constexpr long kMaxIterations = 10'000'000;

std::string base64Encode(const unsigned char* data, size_t size) {
  std::string out(4 * ((size + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
  out.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return out;
}

bool isBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Strict: whole groups of four, padding only at the end; nothing on error.
std::optional<std::vector<unsigned char>> base64Decode(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  size_t pad = 0;
  if (text.back() == '=') ++pad;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++pad;
  for (size_t i = 0; i < text.size() - pad; ++i)
    if (!isBase64Char(text[i])) return std::nullopt;
  std::vector<unsigned char> out(text.size() / 4 * 3);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0 || static_cast<size_t>(n) < pad) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes.
  out.resize(static_cast<size_t>(n) - pad);
  // Only the one canonical text of the bytes is taken (no stray low bits).
  if (base64Encode(out.data(), out.size()) != text) return std::nullopt;
  return out;
}

bool derive(const std::string& password, const unsigned char* salt, size_t saltSize, int iterations,
            unsigned char* out, size_t outSize) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(saltSize),
                           iterations, EVP_sha256(), static_cast<int>(outSize), out) == 1;
}

}  // namespace

std::string makePasswordCheck(const std::string& password) {
  unsigned char salt[kSaltBytes];
  unsigned char hash[kHashBytes];
  // Without randomness or the derivation there is no sound value to give;
  // the empty text accepts no password, so the failure stays closed.
  if (RAND_bytes(salt, sizeof salt) != 1) return "";
  if (!derive(password, salt, sizeof salt, kIterations, hash, sizeof hash)) return "";
  std::string value = std::string(kScheme) + "$" + std::to_string(kIterations) + "$" +
                      base64Encode(salt, sizeof salt) + "$" + base64Encode(hash, sizeof hash);
  OPENSSL_cleanse(hash, sizeof hash);
  return value;
}

bool verifyPasswordCheck(const std::string& password, const std::string& stored) {
  std::string_view rest(stored);
  std::vector<std::string_view> fields;
  while (true) {
    size_t cut = rest.find('$');
    fields.push_back(rest.substr(0, cut));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  if (fields.size() != 4 || fields[0] != kScheme) return false;

  std::string_view digits = fields[1];
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return false;
  long iterations = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), iterations);
  if (ec != std::errc() || end != digits.data() + digits.size()) return false;
  if (iterations < 1 || iterations > kMaxIterations) return false;

  auto salt = base64Decode(fields[2]);
  auto expected = base64Decode(fields[3]);
  if (!salt || salt->empty() || !expected || expected->size() != kHashBytes) return false;

  unsigned char actual[kHashBytes];
  if (!derive(password, salt->data(), salt->size(), static_cast<int>(iterations), actual, sizeof actual))
    return false;
  bool same = CRYPTO_memcmp(actual, expected->data(), kHashBytes) == 0;
  OPENSSL_cleanse(actual, sizeof actual);
  return same;
}

}  // namespace phone
