/*
 * Checks the password hashing against known digests and checks how stored entries are verified.
 * The digest and key-derivation tests run through a helper that flips the switch between the SHA
 * instructions and the portable code, so both must give the same answers. That switch outlives the
 * call that sets it, so whatever turns it off has to turn it on again before the next test.
 * Expected values are lower-case hex, and a stored entry is one string whose fields are separated
 * by '$'.
 */
#include <gtest/gtest.h>

#include "setvane/PasswordHash.h"

using namespace setvane;

namespace {

std::string Hex(const std::array<std::uint8_t, 32>& digest)
{
    std::string out;
    // Two hex digits and the terminating null; the padding in the format keeps a byte such as 0x0a
    // as "0a", so 32 bytes always give 64 characters.
    char buffer[3];
    for (std::uint8_t b : digest) {
        std::snprintf(buffer, sizeof buffer, "%02x", b);
        out += buffer;
    }
    return out;
}

// Runs the checks with the processor's SHA-256 instructions (where it has them), then with the
// portable code.
template <typename Checks>
void InBothWays(Checks checks)
{
    for (const bool instructions : {true, false}) {
        UseShaInstructions(instructions);
        SCOPED_TRACE(instructions ? "with the SHA instructions" : "portable");
        checks();
    }
    // The loop ends with the portable code selected, so without this the later tests would run on
    // it too.
    UseShaInstructions(true);
}

}  // namespace

TEST(PasswordHash, Sha256MatchesPublishedVectorsAcrossBlockBoundaries)
{
    InBothWays([] {
        EXPECT_EQ(Hex(Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        // Three bytes, the marker byte and the eight length bytes fit in one 64-byte block; the 56
        // bytes below need 65 and spill into a second.
        EXPECT_EQ(Hex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        // 56 bytes: the length no longer fits the first padded block.
        EXPECT_EQ(Hex(Sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
                  "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    });
    // Every length over three blocks gives the same digest both ways.
    std::string data;
    // The string grows by one byte after each comparison, so its size equals length; 200 goes past
    // three blocks, which end at 192.
    for (int length = 0; length <= 200; ++length) {
        UseShaInstructions(true);
        const auto fast = Sha256(data);
        UseShaInstructions(false);
        EXPECT_EQ(Hex(Sha256(data)), Hex(fast)) << length;
        // The cast keeps the low byte: length 0 adds 11, length 1 adds 48, length 7 adds 14 (270 -
        // 256).
        data.push_back(static_cast<char>(length * 37 + 11));
    }
    UseShaInstructions(true);
}

TEST(PasswordHash, Pbkdf2MatchesPublishedVector)
{
    // PBKDF2-HMAC-SHA256, password "password", salt "salt", 4096 iterations.
    InBothWays([] {
        // The salt goes in as hex, 73616c74 being the bytes of "salt", and comes back unchanged as
        // the third field.
        std::string hash = HashPasswordWithSalt("password", "73616c74", 4096);
        EXPECT_EQ(hash, "pbkdf2-sha256$4096$73616c74$c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    });
}

TEST(PasswordHash, Pbkdf2MatchesReferenceForEveryKeyAndSaltLength)
{
    // One and two iterations (the first block alone, then one repeated step), a salt longer than a
    // block, a key longer than a block (hashed first) and one exactly a block long.
    struct Case {
        std::string password;
        const char* saltHex;
        int iterations;
        const char* hash;
    };
    const Case cases[] = {
        {"password", "73616c74", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "73616c74", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"passwordPASSWORDpassword", "73616c7453414c5473616c7453414c5473616c7453414c5473616c7453414c5473616c74", 4096,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1"},
        {std::string(65, 'p'),
         "7373737373737373737373737373737373737373737373737373737373737373737373737373737373737373737373737373737373737"
         "3737373737373",
         3, "314cb7f6768cba7890049baa97eef560ac3f36fe8c727e07ca83badfa4cf5845"},
        {std::string(64, 'k'), "", 10000, "37b1c2ad07beae163aa13ce31e50a89a0dba83138222aac59df78ab8b843a862"},
    };
    InBothWays([&] {
        for (const Case& c : cases) {
            const std::string hash = HashPasswordWithSalt(c.password, c.saltHex, c.iterations);
            // Takes only the digest after the last '$'; with no '$' at all, npos + 1 wraps to 0
            // and the whole string is compared.
            EXPECT_EQ(hash.substr(hash.rfind('$') + 1), c.hash) << c.password.size() << " " << c.iterations;
        }
    });
}

TEST(PasswordHash, VerifiesOnlyTheRightPasswordAndRefusesDamagedEntries)
{
    // Verifying gets no salt or iteration count of its own, so both must be read back from this
    // string.
    std::string stored = HashPassword("s3cret", 100);
    EXPECT_EQ(VerifyPassword("s3cret", stored), PasswordCheck::Match);
    EXPECT_EQ(VerifyPassword("s3cre", stored), PasswordCheck::Mismatch);
    EXPECT_EQ(VerifyPassword("", stored), PasswordCheck::Mismatch);
    EXPECT_NE(HashPassword("s3cret", 100), stored) << "each hash takes a fresh salt";
    // Damaged entries must be told apart from a wrong password. The last two each have one bad
    // field, the iteration count and then the salt, where 'g' is no hex digit.
    for (const char* damaged : {"", "s3cret", "md5$1$00$00", "pbkdf2-sha256$x$00$" ,
                                "pbkdf2-sha256$99999999$00$0000000000000000000000000000000000000000000000000000000000000000",
                                "pbkdf2-sha256$10$0g$0000000000000000000000000000000000000000000000000000000000000000"})
        EXPECT_EQ(VerifyPassword("s3cret", damaged), PasswordCheck::Malformed) << damaged;
}
