/*
 * Keeps an Ed25519 key pair in a small text file and signs, verifies and encodes with it through
 * libsodium. Only the 32-byte seed is stored, as base64 under a header line; the key pair and the
 * player id are derived from it again at each load. LoadOrCreate reads that file or makes a new
 * seed, and both ways go through FromSeed, so a loaded key and a new one are built alike. The
 * static helpers need no key object and start libsodium themselves.
 */
#include "platform/io/InstallationKey.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace orbitune {

namespace {

// The line break belongs to the header, so the rest of the file is base64 alone. Changing this
// text would make every key already stored count as damaged.
constexpr std::string_view kFileHeader = "orbitune-installation-key 1\n";

// sodium_init returns 0 the first time, 1 when the library already runs and -1 on failure, so both
// 0 and 1 count as ready. The static keeps the first answer.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Writes `text` to `file` through a temporary file made owner-only before anything is
// written into it, then renamed over the old one.
bool WriteOwnerOnly(const std::filesystem::path& file, const std::string& text,
                    std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path temporary = file.string() + ".new";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write the installation key " + temporary.string() + ": " +
                std::generic_category().message(errno);
        return false;
    }
    ::fchmod(fd, 0600);
    // The data is flushed to disk before the rename, so the final name does not come to point at
    // content that a power cut could still lose.
    const bool written =
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
        ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        error = "cannot write the installation key " + file.string() + ": " +
                std::generic_category().message(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Derives both halves of the key pair and the id from the seed alone, so the same 32 bytes give
// the same player again. Any other length gives null, which is how LoadOrCreate notices a seed
// that decodes but is cut short.
std::optional<InstallationKey> InstallationKey::FromSeed(std::string_view seed) {
    if (!SodiumReady() || seed.size() != crypto_sign_SEEDBYTES) {
        return std::nullopt;
    }
    InstallationKey key;
    crypto_sign_seed_keypair(key._publicKey.data(), key._secretKey.data(),
                             reinterpret_cast<const unsigned char*>(seed.data()));
    key._playerId = PlayerIdFor(key.PublicKey());
    return key;
}

std::optional<InstallationKey> InstallationKey::LoadOrCreate(const std::filesystem::path& file,
                                                             std::string& error,
                                                             std::string& warning) {
    if (!SodiumReady()) {
        error = "the signing library cannot start";
        return std::nullopt;
    }
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string content = text.str();
        std::optional<InstallationKey> key;
        if (content.starts_with(kFileHeader)) {
            std::string body = content.substr(kFileHeader.size());
            // The file ends in a line break after the base64, and FromBase64 refuses text with
            // anything left over, so line breaks come off first.
            while (!body.empty() && body.back() == '\n') {
                body.pop_back();
            }
            if (std::optional<std::string> seed = FromBase64(body)) {
                key = FromSeed(*seed);
                sodium_memzero(seed->data(), seed->size());
            }
        }
        if (key) {
            struct stat info {};
            // The mask 077 picks the group and other bits: 0644 leaves 044 and is tightened, 0600
            // leaves 0 and passes without a warning.
            if (::stat(file.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
                ::chmod(file.c_str(), 0600);
                warning = "The installation key " + file.string() +
                          " could be read by others; it is now its owner's only";
            }
            return key;
        }
        const std::filesystem::path kept = file.string() + ".damaged";
        std::filesystem::rename(file, kept, ec);
        warning = "The installation key " + file.string() + " is damaged (kept as " +
                  kept.string() + "); a new one is made";
    }
    // Reached when there was no file or its content gave no key. The key is derived before the
    // seed is wiped.
    std::string seed(crypto_sign_SEEDBYTES, '\0');
    randombytes_buf(seed.data(), seed.size());
    std::optional<InstallationKey> key = FromSeed(seed);
    std::string text = std::string(kFileHeader) + ToBase64(seed) + "\n";
    sodium_memzero(seed.data(), seed.size());
    const bool written = WriteOwnerOnly(file, text, error);
    sodium_memzero(text.data(), text.size());
    // A key that could not be stored is not handed out, since the next launch would make another
    // one with another player id.
    if (!written) {
        return std::nullopt;
    }
    return key;
}

std::string InstallationKey::PublicKey() const {
    return std::string(reinterpret_cast<const char*>(_publicKey.data()), _publicKey.size());
}

std::string InstallationKey::Sign(std::string_view message) const {
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         _secretKey.data());
    return signature;
}

std::string InstallationKey::PlayerIdFor(std::string_view publicKey) {
    if (!SodiumReady()) {
        return "";
    }
    unsigned char digest[16];
    crypto_generichash(digest, sizeof digest,
                       reinterpret_cast<const unsigned char*>(publicKey.data()), publicKey.size(),
                       nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

bool InstallationKey::Verify(std::string_view message, std::string_view signature,
                             std::string_view publicKey) {
    // The lengths are checked first because libsodium reads 64 and 32 bytes from the pointers
    // without knowing how long the views are.
    if (!SodiumReady() || signature.size() != crypto_sign_BYTES ||
        publicKey.size() != crypto_sign_PUBLICKEYBYTES) {
        return false;
    }
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.data()),
               reinterpret_cast<const unsigned char*>(message.data()), message.size(),
               reinterpret_cast<const unsigned char*>(publicKey.data())) == 0;
}

std::string InstallationKey::ToBase64(std::string_view bytes) {
    SodiumReady();
    // The length macro counts the terminating zero: 32 bytes need 45 places, and 44 characters
    // remain after the resize.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(),
                      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the terminating zero
    return text;
}

std::optional<std::string> InstallationKey::FromBase64(std::string_view text) {
    SodiumReady();
    // Room for the longest result: 44 characters give 44 / 4 * 3 + 3 = 36 places, of which a seed
    // fills 32.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, the decoder stops at the first foreign character and still reports
    // success, so comparing that pointer with the end of the text is what rejects trailing
    // characters.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

std::string InstallationKey::RandomHex(size_t bytes) {
    SodiumReady();
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                   raw.size());
    hex.pop_back();
    return hex;
}

}  // namespace orbitune
