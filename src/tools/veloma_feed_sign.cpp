// veloma-feed-sign: the publisher's side of the update feed's signature (Ed25519, libsodium).
//   veloma-feed-sign keygen KEYFILE     writes a new private key to KEYFILE (owner-only, never over an
//                                       existing file) and prints its public key
//   veloma-feed-sign public KEYFILE     prints the public key of KEYFILE
//   veloma-feed-sign sign KEYFILE FEED  writes FEED.sig: the signature of FEED's exact bytes
// A key file holds the base64 of the key's 32-byte seed on one line. The public key printed is the
// value of [update] publicKey in the application's settings.
#include <sodium.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Seed = std::array<unsigned char, crypto_sign_SEEDBYTES>;

// Holds a derived Ed25519 key pair; the destructor wipes the secret half, so the locals that hold
// one leave no secret key behind on any return.
struct KeyPair
{
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
    ~KeyPair() { sodium_memzero(secretKey.data(), secretKey.size()); }
};

std::string toBase64(const unsigned char* data, size_t size)
{
    // The encoded length counts the terminating NUL, so the buffer is one byte longer than the
    // text; the strlen resize below trims it to the real length.
    std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::optional<std::string> readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whitespace in the file is ignored, so the newline keygen writes is accepted; text that decodes
// to more or fewer bytes than a seed is rejected, and the file text is wiped whether decoding
// succeeds or not.
bool readSeed(const char* path, Seed& seed)
{
    std::optional<std::string> text = readFile(path);
    if (!text)
        return false;
    size_t length = 0;
    const bool ok = sodium_base642bin(seed.data(), seed.size(), text->c_str(), text->size(), " \t\r\n", &length, nullptr,
                                      sodium_base64_VARIANT_ORIGINAL)
                        == 0
                    && length == seed.size();
    sodium_memzero(text->data(), text->size());
    return ok;
}

int usage()
{
    std::fprintf(stderr, "usage: veloma-feed-sign keygen KEYFILE | public KEYFILE | sign KEYFILE FEED\n");
    // Exit status 2 marks a usage error, apart from the 1 that the commands return on failure.
    return 2;
}

int keygen(const char* path)
{
    Seed seed{};
    // Only the seed is stored; the key pair is derived here just to print the public key.
    randombytes_buf(seed.data(), seed.size());
    KeyPair keys;
    crypto_sign_seed_keypair(keys.publicKey.data(), keys.secretKey.data(), seed.data());
    const std::string text = toBase64(seed.data(), seed.size()) + "\n";
    sodium_memzero(seed.data(), seed.size());
    // O_EXCL: an existing key is never replaced by accident.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    // Creation also fails when the file already exists, because of O_EXCL; the message names that
    // likely cause.
    if (fd < 0) {
        std::fprintf(stderr, "veloma-feed-sign: cannot create %s (does it exist already?)\n", path);
        return 1;
    }
    // A short write counts as a failure; close runs before the check either way, so the descriptor
    // is released.
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (::close(fd) != 0 || !written) {
        std::fprintf(stderr, "veloma-feed-sign: cannot write %s\n", path);
        return 1;
    }
    // The public key is printed only after the key file is written and closed, so a printed key
    // always has its file.
    std::printf("%s\n", toBase64(keys.publicKey.data(), keys.publicKey.size()).c_str());
    return 0;
}

bool loadKeys(const char* path, KeyPair& keys)
{
    Seed seed{};
    if (!readSeed(path, seed)) {
        std::fprintf(stderr, "veloma-feed-sign: %s is no key file\n", path);
        return false;
    }
    // The same seed always gives the same key pair, so public and sign derive the very key keygen
    // printed.
    crypto_sign_seed_keypair(keys.publicKey.data(), keys.secretKey.data(), seed.data());
    sodium_memzero(seed.data(), seed.size());
    return true;
}

int sign(const char* keyPath, const char* feedPath)
{
    KeyPair keys;
    if (!loadKeys(keyPath, keys))
        return 1;
    const std::optional<std::string> feed = readFile(feedPath);
    if (!feed) {
        std::fprintf(stderr, "veloma-feed-sign: cannot read %s\n", feedPath);
        return 1;
    }
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    // Detached: the .sig holds only the signature, which covers the feed's raw bytes as read in
    // binary mode, so any change to them, line endings included, breaks verification.
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(feed->data()), feed->size(),
                         keys.secretKey.data());
    const std::string sigPath = std::string(feedPath) + ".sig";
    // Replaces any earlier signature; errors from the write and from close are checked together
    // afterwards.
    std::ofstream out(sigPath, std::ios::binary | std::ios::trunc);
    out << toBase64(signature.data(), signature.size()) << '\n';
    out.close();
    if (!out) {
        std::fprintf(stderr, "veloma-feed-sign: cannot write %s\n", sigPath.c_str());
        return 1;
    }
    std::printf("%s\n", sigPath.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // libsodium must start before randombytes_buf or any signing is used.
    if (sodium_init() < 0) {
        std::fprintf(stderr, "veloma-feed-sign: libsodium cannot start\n");
        return 1;
    }
    // Argument counts must be exact; missing or extra arguments fall through to the usage message.
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "keygen" && argc == 3)
        return keygen(argv[2]);
    if (command == "public" && argc == 3) {
        KeyPair keys;
        if (!loadKeys(argv[2], keys))
            return 1;
        std::printf("%s\n", toBase64(keys.publicKey.data(), keys.publicKey.size()).c_str());
        return 0;
    }
    if (command == "sign" && argc == 4)
        return sign(argv[2], argv[3]);
    return usage();
}
