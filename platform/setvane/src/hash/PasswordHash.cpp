/*
 * Turns passwords into text records of the form scheme$iterations$salt$hash and checks a password
 * against such a record, using a SHA-256, HMAC and PBKDF2 written out here. HashPassword draws a
 * salt and hands it to HashPasswordWithSalt, which runs Pbkdf2 and writes the record.
 * VerifyPassword splits a stored record, builds a new one from the same salt and iteration count,
 * and compares the two texts. All hashing ends in Compress, which picks the processor's SHA
 * instructions or the portable code by one process-wide atomic flag. Both ways must give identical
 * states, or records made on one machine would not verify on another.
 */
#include "setvane/PasswordHash.h"

#include <atomic>
#include <cstring>
#include <random>
#include <vector>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace setvane {
namespace {

// One constant per round. CompressSha loads them four at a time from kRound + 4 * group, so the
// order and the unbroken layout matter to it as well as to the portable loop.
constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Folds one 64-byte block into the state in place. The caller supplies the starting state and any
// padding, and blocks must come in message order.
void CompressPortable(std::uint32_t state[8], const std::uint8_t block[64])
{
    std::uint32_t w[64];
    // The message words are big-endian whatever the processor's own byte order, so they are put
    // together byte by byte: 61 62 63 80 becomes 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t(block[4 * i]) << 24) | (std::uint32_t(block[4 * i + 1]) << 16) |
               (std::uint32_t(block[4 * i + 2]) << 8) | std::uint32_t(block[4 * i + 3]);
    // Each further word mixes the words 16, 15, 7 and 2 places back; w[16] comes from w[0], w[1],
    // w[9] and w[14].
    for (int i = 16; i < 64; ++i) {
        std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The rounds worked on copies. Adding the result to the old state, modulo 2^32, chains this
    // block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

#if defined(__x86_64__)
// The same block with the processor's SHA-256 instructions: a login's check (twenty thousand
// blocks) takes a fraction of the time. The state is held as ABEF and CDGH, as the instructions want.
__attribute__((target("sha,sse4.1"))) void CompressSha(std::uint32_t state[8], const std::uint8_t block[64])
{
    // Reverses the bytes within each 32-bit lane, which gives the big-endian words the portable
    // code builds by shifting.
    const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    // From memory order a, b, c, d and e, f, g, h, the two shuffles followed by the align and the
    // blend gather a, b, e, f in one register and c, d, g, h in the other.
    __m128i dcba = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
    __m128i hgfe = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
    __m128i abef = _mm_alignr_epi8(dcba, hgfe, 8);
    __m128i cdgh = _mm_blend_epi16(hgfe, dcba, 0xF0);
    const __m128i abefBefore = abef;
    const __m128i cdghBefore = cdgh;
    __m128i words[4];  // the last sixteen words of the schedule, four to a group
    for (int group = 0; group < 16; ++group) {
        __m128i next;
        if (group < 4) {
            next = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * group)), byteOrder);
        } else {
            // words is a ring of four groups, so words[group & 3] still holds the oldest one until
            // it is overwritten below. For group 4, making w[16] to w[19], the align by 4 bytes
            // takes w[9] to w[12] out of groups 2 and 3, which are the words 7 places back.
            const __m128i& last = words[(group - 1) & 3];
            next = _mm_sha256msg1_epu32(words[group & 3], words[(group - 3) & 3]);
            next = _mm_add_epi32(next, _mm_alignr_epi8(last, words[(group - 2) & 3], 4));
            next = _mm_sha256msg2_epu32(next, last);
        }
        words[group & 3] = next;
        __m128i input = _mm_add_epi32(next, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound + 4 * group)));
        // Each instruction does two rounds and returns the new ABEF, while the old ABEF serves as
        // the new CDGH. The two variables therefore swap roles here and swap back on the next
        // line, where the shuffle brings the upper two words of input down for rounds three and
        // four.
        cdgh = _mm_sha256rnds2_epu32(cdgh, abef, input);
        abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(input, 0x0E));
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
    // Undoes the shuffles made on entry, so that the state goes back to memory as a to h, the
    // order CompressPortable and StateBytes use.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

// CompressSha needs more than the SHA bit: its byte shuffle and align are SSSE3 and its blend is
// SSE4.1. Running it on a processor without one of them would stop the program with an illegal
// instruction.
bool ProcessorHasSha()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || (c & bit_SSE4_1) == 0 || (c & bit_SSSE3) == 0)
        return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_SHA) != 0;
}
#else
bool ProcessorHasSha() { return false; }
#endif

// Relaxed access is enough: the flag only chooses between two routines with equal results, and no
// other data is published through it.
std::atomic<bool> useShaInstructions{ProcessorHasSha()};

void Compress(std::uint32_t state[8], const std::uint8_t block[64])
{
#if defined(__x86_64__)
    if (useShaInstructions.load(std::memory_order_relaxed)) {
        CompressSha(state, block);
        return;
    }
#endif
    CompressPortable(state, block);
}

using Digest = std::array<std::uint8_t, 32>;

constexpr std::uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// Writes each word most significant byte first: 0x6a09e667 becomes 6a 09 e6 67.
Digest StateBytes(const std::uint32_t state[8])
{
    Digest digest{};
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 4; ++k)
            digest[4 * i + k] = static_cast<std::uint8_t>(state[i] >> (24 - 8 * k));
    return digest;
}

// HMAC's key as one block: hashed when longer, padded with zeros.
void KeyBlock(std::string_view key, std::uint8_t keyBlock[64])
{
    std::memset(keyBlock, 0, 64);
    // A key of exactly 64 bytes is used as it stands. A longer one becomes its 32-byte hash, and
    // the memset above supplies the zeros after it.
    if (key.size() > 64) {
        Digest hashed = Sha256(key);
        std::memcpy(keyBlock, hashed.data(), hashed.size());
    } else {
        std::memcpy(keyBlock, key.data(), key.size());
    }
}

Digest HmacSha256(std::string_view key, std::string_view message)
{
    std::uint8_t keyBlock[64];
    KeyBlock(key, keyBlock);
    std::string inner(64, '\0'), outer(64, '\0');
    for (int i = 0; i < 64; ++i) {
        inner[i] = static_cast<char>(keyBlock[i] ^ 0x36);
        outer[i] = static_cast<char>(keyBlock[i] ^ 0x5c);
    }
    inner.append(message);
    Digest innerHash = Sha256(inner);
    outer.append(reinterpret_cast<const char*>(innerHash.data()), innerHash.size());
    return Sha256(outer);
}

// The states after the key's inner and outer pads: the same for every iteration, so each is
// compressed once and an iteration costs two compressions instead of four.
struct KeyedStates {
    std::uint32_t inner[8];
    std::uint32_t outer[8];
};

KeyedStates KeyStates(std::string_view key)
{
    std::uint8_t keyBlock[64];
    KeyBlock(key, keyBlock);
    KeyedStates states;
    std::memcpy(states.inner, kInitialState, sizeof kInitialState);
    std::memcpy(states.outer, kInitialState, sizeof kInitialState);
    std::uint8_t pad[64];
    for (int i = 0; i < 64; ++i)
        pad[i] = static_cast<std::uint8_t>(keyBlock[i] ^ 0x36);
    Compress(states.inner, pad);
    for (int i = 0; i < 64; ++i)
        pad[i] = static_cast<std::uint8_t>(keyBlock[i] ^ 0x5c);
    Compress(states.outer, pad);
    return states;
}

// A keyed state's hash of a 32-byte message: one block holding it, its padding and the length of
// pad and message together (96 bytes).
Digest FinishWithDigest(const std::uint32_t keyed[8], const Digest& message)
{
    std::uint8_t block[64] = {};
    std::memcpy(block, message.data(), message.size());
    block[32] = 0x80;
    block[62] = 0x03;  // 768 bits
    std::uint32_t state[8];
    std::memcpy(state, keyed, sizeof state);
    Compress(state, block);
    return StateBytes(state);
}

// Makes only the first PBKDF2 block, since the 32 bytes wanted are exactly one digest. The first
// HMAC takes a salt of any length and so uses the general routine; the later ones hash 32-byte
// digests and can use the keyed states. With iterations 1 the loop does not run.
Digest Pbkdf2(std::string_view password, std::string_view salt, int iterations)
{
    std::string first(salt);
    // The block number 1 as four big-endian bytes. The explicit length is needed because the
    // literal begins with zero bytes.
    first.append("\x00\x00\x00\x01", 4);
    Digest u = HmacSha256(password, first);
    Digest result = u;
    const KeyedStates keyed = KeyStates(password);
    for (int i = 1; i < iterations; ++i) {
        u = FinishWithDigest(keyed.outer, FinishWithDigest(keyed.inner, u));
        for (std::size_t k = 0; k < result.size(); ++k)
            result[k] ^= u[k];
    }
    return result;
}

std::string ToHex(const std::uint8_t* data, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 15]);
    }
    return out;
}

// Accepts lower-case digits only, as ToHex writes them. An odd length or another character returns
// false, and out may then hold the bytes read so far.
bool FromHex(std::string_view hex, std::string& out)
{
    if (hex.size() % 2 != 0)
        return false;
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int value = 0;
        for (int k = 0; k < 2; ++k) {
            char c = hex[i + k];
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0)
                return false;
            value = value * 16 + digit;
        }
        out.push_back(static_cast<char>(value));
    }
    return true;
}

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr int kMaxIterations = 1000000;

}  // namespace

// Returns whether the processor has the instructions, not whether they are now in use: with use
// false on a processor that has them, the result is still true.
bool UseShaInstructions(bool use)
{
    const bool available = ProcessorHasSha();
    useShaInstructions.store(use && available, std::memory_order_relaxed);
    return available;
}

std::array<std::uint8_t, 32> Sha256(std::string_view data)
{
    std::uint32_t state[8];
    std::memcpy(state, kInitialState, sizeof state);
    std::size_t whole = data.size() / 64;
    for (std::size_t i = 0; i < whole; ++i)
        Compress(state, reinterpret_cast<const std::uint8_t*>(data.data()) + i * 64);
    std::uint8_t tail[128] = {};
    std::size_t rest = data.size() - whole * 64;
    std::memcpy(tail, data.data() + whole * 64, rest);
    tail[rest] = 0x80;
    // The tail needs the 0x80 byte and eight length bytes after the rest. With 55 bytes left over
    // that makes 64 and one block suffices; with 56 it makes 65 and a second block is needed.
    std::size_t tailSize = rest + 9 <= 64 ? 64 : 128;
    std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    for (std::size_t offset = 0; offset < tailSize; offset += 64)
        Compress(state, tail + offset);
    return StateBytes(state);
}

// An empty result means a bad salt or an iteration count outside 1 to kMaxIterations. The salt
// goes into the record exactly as given, which lets VerifyPassword compare whole records.
std::string HashPasswordWithSalt(std::string_view password, std::string_view saltHex, int iterations)
{
    std::string salt;
    if (!FromHex(saltHex, salt) || iterations < 1 || iterations > kMaxIterations)
        return {};
    Digest hash = Pbkdf2(password, salt, iterations);
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + std::string(saltHex) + "$" +
           ToHex(hash.data(), hash.size());
}

std::string HashPassword(std::string_view password, int iterations)
{
    std::random_device random;
    std::uint8_t salt[16];
    for (std::uint8_t& b : salt)
        b = static_cast<std::uint8_t>(random());
    return HashPasswordWithSalt(password, ToHex(salt, sizeof salt), iterations);
}

PasswordCheck VerifyPassword(std::string_view password, std::string_view storedHash)
{
    std::string_view parts[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // The first three parts end at a '$' and the last takes all that remains, so fewer than
        // three separators make the record malformed.
        std::size_t end = i < 3 ? storedHash.find('$', start) : storedHash.size();
        if (end == std::string_view::npos)
            return PasswordCheck::Malformed;
        parts[i] = storedHash.substr(start, end - start);
        start = end + 1;
    }
    // At most seven digits keeps the sum below within an int, 9999999 at the largest. Counts above
    // kMaxIterations are turned down later by HashPasswordWithSalt.
    if (parts[0] != kScheme || parts[1].empty() || parts[1].size() > 7 || parts[3].size() != 64)
        return PasswordCheck::Malformed;
    int iterations = 0;
    for (char c : parts[1]) {
        if (c < '0' || c > '9')
            return PasswordCheck::Malformed;
        iterations = iterations * 10 + (c - '0');
    }
    std::string expected = HashPasswordWithSalt(password, parts[2], iterations);
    if (expected.empty())
        return PasswordCheck::Malformed;
    // Compare every byte, so the time taken does not tell how much of the hash matched.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < expected.size() && i < storedHash.size(); ++i)
        difference |= static_cast<unsigned char>(expected[i] ^ storedHash[i]);
    // The loop stops at the shorter text, so the sizes are compared too. A count stored with
    // leading zeros, such as 010000, is rebuilt as 10000 and gives Mismatch.
    return difference == 0 && expected.size() == storedHash.size() ? PasswordCheck::Match : PasswordCheck::Mismatch;
}

}  // namespace setvane
