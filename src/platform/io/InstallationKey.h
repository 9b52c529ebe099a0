#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orbitune {

// Where the installation's key is kept; the platform provides it to the engine.
struct InstallationKeyFile {
    std::filesystem::path path;
};

// This installation's signing key (Ed25519), made at first launch and kept in a file only
// its owner may read. The player id the leaderboards know is derived from the public key,
// so no one can take another installation's id without its private key.
class InstallationKey {
  public:
    static constexpr size_t PublicKeyBytes = 32;
    static constexpr size_t SignatureBytes = 64;

    // Reads the key file, or makes a new key and writes it (owner-only, replaced
    // atomically). A damaged file is kept beside it as "<file>.damaged" and a new key is
    // made; null with the reason only when no key can be kept.
    static std::optional<InstallationKey> LoadOrCreate(const std::filesystem::path& file,
                                                       std::string& error, std::string& warning);

    const std::string& PlayerId() const { return _playerId; }
    // The raw 32 bytes.
    std::string PublicKey() const;
    // A detached signature of `message`: 64 raw bytes.
    std::string Sign(std::string_view message) const;

    // The player id of a public key: 32 lowercase hex digits.
    static std::string PlayerIdFor(std::string_view publicKey);
    // Whether `signature` (64 raw bytes) signs `message` under `publicKey` (32 raw bytes).
    static bool Verify(std::string_view message, std::string_view signature,
                       std::string_view publicKey);
    // Standard base64 with padding, and back (null when the text is not base64).
    static std::string ToBase64(std::string_view bytes);
    static std::optional<std::string> FromBase64(std::string_view text);
    // `bytes` random bytes as lowercase hex (request nonces).
    static std::string RandomHex(size_t bytes);

  private:
    InstallationKey() = default;
    static std::optional<InstallationKey> FromSeed(std::string_view seed);

    std::array<unsigned char, 32> _publicKey{};
    std::array<unsigned char, 64> _secretKey{};
    std::string _playerId;
};

}  // namespace orbitune
