/*
 * Holds the XTEA, MD5 and zlib routines to known answers and to one another. Single-block
 * enciphering is compared with fixed vectors, and the buffer tests build on it: they work out the
 * expected bytes block by block from BufferKey and BufferIV, then compare the buffer routine with
 * that. The inflate tests pack data with DeflateBuffer and unpack it by two routes, whole into a
 * vector and in small pieces through a callback. Both routes have to agree on the bytes, the
 * stopping point and the error code.
 */
#include "content/TalvexMD5.h"
#include "content/TalvexXTEA.h"
#include "content/TalvexZLib.h"
#include "packer/ArchivePacker.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

// The block as the two words the published vectors are written in.
TXteaBlock BlockOf(uint32_t v0, uint32_t v1)
{
    TXteaBlock b;
    for (size_t i = 0; i < 4; ++i) {
        // Least significant byte first, so 0x41424344 is stored as 44 43 42 41. Shifting gives
        // this layout whatever the byte order of the host.
        b[i] = uint8_t(v0 >> (8 * i));
        b[4 + i] = uint8_t(v1 >> (8 * i));
    }
    return b;
}

// Key goes to the cipher as words, while Plain and Cipher have to pass through BlockOf before they
// can be compared with its output.
struct TXteaVector {
    TXteaKey Key;
    uint32_t Plain[2];
    uint32_t Cipher[2];
};

// The widely published XTEA vectors (32 cycles), given as key words and block words.
const TXteaVector XteaVectors[] = {
    {{0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F}, {0x41424344, 0x45464748}, {0x497DF3D0, 0x72612CB5}},
    {{0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F}, {0x41414141, 0x41414141}, {0xE78F2D13, 0x744341D8}},
    {{0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F}, {0x5A5B6E27, 0x8948D77F}, {0x41414141, 0x41414141}},
    {{0, 0, 0, 0}, {0x41424344, 0x45464748}, {0xA0390589, 0xF8B8EFA5}},
    {{0, 0, 0, 0}, {0x41414141, 0x41414141}, {0xED23375A, 0x821A8C2D}},
    {{0, 0, 0, 0}, {0x70E1225D, 0x6E4E7655}, {0x41414141, 0x41414141}},
};

TEST(Xtea, PublishedVectorsEncipherAndDecipher)
{
    for (const TXteaVector& v : XteaVectors) {
        const TXteaBlock plain = BlockOf(v.Plain[0], v.Plain[1]);
        const TXteaBlock cipher = BlockOf(v.Cipher[0], v.Cipher[1]);
        // Shared by both directions, so each call has to write all eight bytes for its comparison
        // to hold.
        TXteaBlock out;
        XteaEncipherBlock(plain.data(), out.data(), v.Key);
        EXPECT_EQ(out, cipher) << std::hex << v.Plain[0];
        XteaDecipherBlock(cipher.data(), out.data(), v.Key);
        EXPECT_EQ(out, plain) << std::hex << v.Cipher[0];
    }
}

const TXteaKey BufferKey = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};
const TXteaBlock BufferIV = {1, 2, 3, 4, 5, 6, 7, 8};

std::vector<uint8_t> Counting(size_t n)
{
    std::vector<uint8_t> v(n);
    // The step 37 is odd, so values repeat only after 256 positions and the blocks of a 64-byte
    // buffer all differ. The sequence starts 11, 48, 85, and index 7 gives 270, which wraps to 14.
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 37 + 11);
    return v;
}

// Returns the block by value so that calls can be nested: the inner result lives until the full
// expression ends, which keeps its data() pointer valid for the outer call.
TXteaBlock Encipher(const uint8_t* in)
{
    TXteaBlock out;
    XteaEncipherBlock(in, out.data(), BufferKey);
    return out;
}

// The mode written out by hand from its rule, block by block, to check the routine against.
std::vector<uint8_t> DecipherByRule(const std::vector<uint8_t>& c)
{
    std::vector<uint8_t> p(c.size());
    // Holds the ciphertext block before the current one, with the initial vector standing in
    // before the first.
    TXteaBlock chain = BufferIV;
    const size_t blocks = c.size() / 8;
    for (size_t b = 0; b < blocks; ++b) {
        TXteaBlock d;
        XteaDecipherBlock(&c[8 * b], d.data(), BufferKey);
        for (size_t k = 0; k < 8; ++k)
            p[8 * b + k] = d[k] ^ chain[k];
        // The chain takes ciphertext, not the plaintext just made. Reading it from c works because
        // p is a separate vector.
        std::copy(&c[8 * b], &c[8 * b] + 8, chain.begin());
    }
    if (c.size() % 8) {
        // The tail uses the enciphering direction even when deciphering. With 17 bytes, chain
        // holds ciphertext bytes 8 to 15 and only pad[0] is used; with 7 bytes there is no whole
        // block to start from, so the pad comes from the initial vector.
        const TXteaBlock pad =
            c.size() < 8 ? Encipher(Encipher(BufferIV.data()).data()) : Encipher(chain.data());
        for (size_t k = 0; k < c.size() % 8; ++k)
            p[8 * blocks + k] = c[8 * blocks + k] ^ pad[k];
    }
    return p;
}

TEST(Xtea, BufferModeFollowsCbcAndTheTailRuleInPlaceAndAcross)
{
    // Sizes on both sides of the block boundary: 1 and 7 are all tail, 8, 16 and 64 have no tail,
    // and 9, 15 and 17 have both.
    for (size_t count : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 64u}) {
        const std::vector<uint8_t> cipher = Counting(count);
        const std::vector<uint8_t> expected = DecipherByRule(cipher);

        std::vector<uint8_t> out(count);
        XteaDecipherBuffer(cipher.data(), out.data(), int64_t(count), BufferIV, BufferKey);
        EXPECT_EQ(out, expected) << count << " bytes";

        std::vector<uint8_t> inPlace = cipher;
        // Source and destination are the same memory, so the routine must keep each ciphertext
        // block before overwriting it, because the next block is XORed with it.
        XteaDecipherBuffer(inPlace.data(), inPlace.data(), int64_t(count), BufferIV, BufferKey);
        EXPECT_EQ(inPlace, expected) << count << " bytes in place";

        // The packer's encipher is the exact inverse.
        std::vector<uint8_t> again(count);
        // Starts from the hand-made plaintext, so this check does not lean on what the deciphering
        // routine produced.
        XteaEncipherBuffer(expected.data(), again.data(), int64_t(count), BufferIV, BufferKey);
        EXPECT_EQ(again, cipher) << count << " bytes re-enciphered";
    }
}

TEST(Xtea, BufferTailCasesByHand)
{
    const std::vector<uint8_t> c = Counting(16);
    std::vector<uint8_t> p(16);

    // 7 bytes: XORed with the initial vector enciphered twice.
    XteaDecipherBuffer(c.data(), p.data(), 7, BufferIV, BufferKey);
    const TXteaBlock twice = Encipher(Encipher(BufferIV.data()).data());
    for (size_t k = 0; k < 7; ++k)
        EXPECT_EQ(p[k], c[k] ^ twice[k]);

    // 9 bytes: the tail byte is XORed with the encipherment of the first (last whole) block.
    XteaDecipherBuffer(c.data(), p.data(), 9, BufferIV, BufferKey);
    EXPECT_EQ(p[8], c[8] ^ Encipher(c.data())[0]);

    // 0 bytes: nothing is written.
    std::vector<uint8_t> untouched(8, 0xAA);
    XteaDecipherBuffer(c.data(), untouched.data(), 0, BufferIV, BufferKey);
    EXPECT_EQ(untouched, std::vector<uint8_t>(8, 0xAA));
}

std::string Hex(const TMD5Digest& d)
{
    std::string s;
    // Two hex digits and the terminator. The %02x keeps a leading zero, so byte 0x0c prints as
    // "0c" and the text stays 32 characters long.
    char buf[3];
    for (uint8_t b : d) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        s += buf;
    }
    return s;
}

TEST(MD5, RfcTestSuite)
{
    const std::pair<const char*, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : suite) {
        TMD5Digest d;
        MD5Buffer(text, std::char_traits<char>::length(text), d);
        EXPECT_EQ(Hex(d), digest) << '"' << text << '"';
    }
}

// The bytes InflatePieces hands out, in 7-byte pieces, joined.
std::vector<uint8_t> InflateJoined(const std::vector<uint8_t>& packed, size_t limit = SIZE_MAX - 1)
{
    std::vector<uint8_t> joined;
    std::array<uint8_t, 7> piece;
    // The default limit of SIZE_MAX - 1 still leaves room for limit + 1 in a size_t, which matters
    // because inflating may run one byte past the limit.
    const size_t produced = InflatePieces(packed.data(), uint32_t(packed.size()), piece, limit,
                                          [&joined](std::span<const uint8_t> bytes) {
                                              // Copies during the callback, so nothing depends on
                                              // piece keeping its contents afterwards.
                                              joined.insert(joined.end(), bytes.begin(), bytes.end());
                                          });
    EXPECT_EQ(produced, joined.size());
    return joined;
}

TEST(Inflate, RoundTripAndTrailingInputIgnored)
{
    // 100000 leaves a remainder of 5 when divided by 7, so at least one piece has to be shorter
    // than the piece buffer.
    const std::vector<uint8_t> data = Counting(100000);
    std::vector<uint8_t> packed = DeflateBuffer(data.data(), data.size());
    packed.insert(packed.end(), {1, 2, 3, 4});
    std::vector<uint8_t> out;
    InflateBuffer(packed.data(), uint32_t(packed.size()), out);
    EXPECT_EQ(out, data);
    EXPECT_EQ(InflateJoined(packed), data);
}

TEST(Inflate, StopsOneBytePastTheLimit)
{
    // 16 MiB of zeros packs into about 16 KiB; asked for at most 1000 bytes, inflating stops
    // at 1001 instead of producing the rest.
    const std::vector<uint8_t> zeros(16u << 20, 0);
    const std::vector<uint8_t> packed = DeflateBuffer(zeros.data(), zeros.size());
    std::vector<uint8_t> out;
    InflateBuffer(packed.data(), uint32_t(packed.size()), out, 1000);
    EXPECT_EQ(out.size(), 1001u);
    // The limit has to bound the memory reserved as well as the size.
    EXPECT_LE(out.capacity(), 1001u);
    // out still holds 1001 bytes here, and the exact size expected next shows that they are
    // replaced, not added to. A limit equal to the full length cuts nothing off.
    InflateBuffer(packed.data(), uint32_t(packed.size()), out, zeros.size());
    EXPECT_EQ(out.size(), zeros.size());
    EXPECT_EQ(InflateJoined(packed, 1000).size(), 1001u);
}

TEST(Inflate, ErrorsCarryZlibCodeAndText)
{
    const std::vector<uint8_t> data = Counting(5000);
    const std::vector<uint8_t> packed = DeflateBuffer(data.data(), data.size());
    // The last input passes the zlib header check, since 0x78BB is 30907 = 31 * 997, and bit 0x20
    // of its second byte announces a preset dictionary. 0x1234 is 4660, which 31 does not divide.
    struct {
        const char* Name;
        std::vector<uint8_t> Input;
        int Code;
    } cases[] = {
        {"not zlib", {0x12, 0x34, 0x56, 0x78}, Z_DATA_ERROR},
        {"cut short",
         {packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2)},
         Z_BUF_ERROR},
        {"empty", {}, Z_BUF_ERROR},
        {"wants a dictionary", {0x78, 0xBB, 0, 0, 0, 1}, Z_NEED_DICT},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out;
        try {
            InflateBuffer(c.Input.data(), uint32_t(c.Input.size()), out);
            // Reached only when nothing was thrown; without it a silent success would pass the
            // test.
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const EZDecompressionError& e) {
            EXPECT_EQ(e.ErrorCode, c.Code) << c.Name;
            EXPECT_STRNE(e.what(), "") << c.Name;
        }
        try {
            // The exception leaves InflateJoined before its own size check, so the code is all
            // that is compared here.
            InflateJoined(c.Input);
            ADD_FAILURE() << c.Name << ": no error in pieces";
        } catch (const EZDecompressionError& e) {
            EXPECT_EQ(e.ErrorCode, c.Code) << c.Name;
        }
    }
}

}  // namespace
