/*
 * Derives a per-app device id from the machine id, using its own SHA-256 and HMAC. DeviceId takes
 * the first id file it can read and passes the id to DeriveId, which keys HmacSha256 with it and
 * hex-encodes half of the digest. The result is kept in the object, so the files are read again
 * only while no id has been found.
 */
#include "platform/machine_device_info.h"

#include <array>
#include <cstdint>
#include <fstream>

#include "platform/services.h"

namespace td::platform {

namespace {

constexpr std::array<uint32_t, 64> kK = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must stay between 1 and 31, since a shift by 32 is undefined; the calls here use 2 to 25.
uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

std::string Hex(const std::string& bytes, size_t count) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < count && i < bytes.size(); ++i) {
        // Without the unsigned cast a byte such as 0xAF could be negative and index outside
        // digits; here it gives "af".
        auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace

std::string Sha256(const std::string& data) {
    std::array<uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string msg = data;
    uint64_t bits = uint64_t(data.size()) * 8;
    // Padding leaves 8 bytes for the bit length: a 3-byte message gets 0x80, 52 zeros and the
    // length, making one 64-byte block, while a 56-byte message spills over to 128.
    msg += char(0x80);
    while (msg.size() % 64 != 56) msg += char(0);
    for (int i = 7; i >= 0; --i) msg += char((bits >> (i * 8)) & 0xff);
    for (size_t chunk = 0; chunk < msg.size(); chunk += 64) {
        std::array<uint32_t, 64> w{};
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 4; ++j) w[i] = (w[i] << 8) | static_cast<unsigned char>(msg[chunk + i * 4 + j]);
        for (int i = 16; i < 64; ++i) {
            uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        auto v = h;
        for (int i = 0; i < 64; ++i) {
            uint32_t S1 = Rotr(v[4], 6) ^ Rotr(v[4], 11) ^ Rotr(v[4], 25);
            uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
            uint32_t t1 = v[7] + S1 + ch + kK[i] + w[i];
            uint32_t S0 = Rotr(v[0], 2) ^ Rotr(v[0], 13) ^ Rotr(v[0], 22);
            uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
            uint32_t t2 = S0 + maj;
            // The whole right side is built from the old v before the assignment, so no word is
            // overwritten while still needed.
            v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
        }
        for (int i = 0; i < 8; ++i) h[i] += v[i];
    }
    std::string out;
    for (uint32_t x : h)
        for (int i = 3; i >= 0; --i) out += char((x >> (i * 8)) & 0xff);
    return out;
}

std::string HmacSha256(const std::string& key, const std::string& message) {
    // Keys longer than one 64-byte block are replaced by their 32-byte hash; the resize then
    // zero-fills shorter ones to the block size that both pads rely on.
    std::string k = key.size() > 64 ? Sha256(key) : key;
    k.resize(64, char(0));
    std::string inner(64, 0), outer(64, 0);
    for (int i = 0; i < 64; ++i) {
        inner[i] = char(k[i] ^ 0x36);
        outer[i] = char(k[i] ^ 0x5c);
    }
    return Sha256(outer + Sha256(inner + message));
}

MachineDeviceInfo::MachineDeviceInfo(std::string appId, std::vector<std::filesystem::path> machineIdFiles)
    : appId_(std::move(appId)), files_(std::move(machineIdFiles)) {}

std::string MachineDeviceInfo::DeriveId(const std::string& machineId, const std::string& appId) {
    return Hex(HmacSha256(machineId, appId), 16);
}

std::string MachineDeviceInfo::DeviceId() {
    if (!cached_.empty()) return cached_;
    for (const auto& file : files_) {
        std::ifstream in(file);
        std::string id;
        // Extraction reads a single word, so a trailing newline never reaches the hash. A missing
        // or blank file fails here and the next one is tried.
        if (!(in >> id) || id.empty()) continue;
        cached_ = DeriveId(id, appId_);
        return cached_;
    }
    // Failure is not cached: later calls try the files again, but the warning is logged once per
    // object.
    if (!warned_) Log(1, "no machine id found; the device id is empty");
    warned_ = true;
    return {};
}

}  // namespace td::platform
