#pragma once
// Salted, slow password hashes for the user store and the program's lock code: PBKDF2 with
// HMAC-SHA-256. A stored hash reads "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", so the
// cost can rise without breaking old entries.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace setvane {

std::array<std::uint8_t, 32> Sha256(std::string_view data);

// Hashes use the processor's SHA-256 instructions when it has them (the default), or the portable
// code when told not to; the answers are the same. Gives whether the processor has them.
bool UseShaInstructions(bool use);

// A new hash with a fresh random salt.
std::string HashPassword(std::string_view password, int iterations = 10000);
// Same salt and iterations, for the shipped demonstration data and the tests.
std::string HashPasswordWithSalt(std::string_view password, std::string_view saltHex, int iterations);

enum class PasswordCheck { Match, Mismatch, Malformed };
PasswordCheck VerifyPassword(std::string_view password, std::string_view storedHash);

}  // namespace setvane
