/*
 * Encrypts or decrypts one whole file with a key derived from a name. Both directions settle the
 * name first, read the input, transform it in memory and write the result last, so a failure
 * before the write leaves the output as it was. By default the name is that of the encrypted side:
 * the output when encrypting, the input when decrypting.
 */
#include "content/pack/PackCrypt.h"

#include "content/fetch/DecryptorUtils.h"
#include "content/pack/PackError.h"
#include "content/pack/PackFiles.h"
#include "platform/crypto/CryptoError.h"

namespace Quorlin::Pack {
namespace {

// An explicit name wins, and an empty one is an error rather than a request for the default. A
// fallback such as "files/" has no last component and is refused too. Both are usage errors,
// raised before a file is read.
std::string ChooseName(const std::optional<std::string>& keyName, const std::filesystem::path& fallback,
                       const char* role) {
    if (keyName) {
        if (keyName->empty()) throw UsageError("--name must not be empty");
        return *keyName;
    }
    std::string name = KeyNameOf(fallback);
    if (name.empty()) {
        throw UsageError(std::string(role) + " '" + fallback.string() + "' names no file to take the key from");
    }
    return name;
}

} // namespace

std::string KeyNameOf(const std::filesystem::path& path) {
    // The folder plays no part: "files/s1.bpm" gives "s1.bpm".
    return path.filename().string();
}

PackCryptResult EncryptFile(const std::filesystem::path& in, const std::filesystem::path& out,
                            const std::optional<std::string>& keyName) {
    PackCryptResult result;
    result.keyName = ChooseName(keyName, out, "OUT");
    const Platform::Bytes plain = ReadWholeFile(in);
    const Platform::Bytes sealed = Korvo::Game::DecryptorUtils::Encryptor(result.keyName, plain);
    WriteFileAtomically(out, sealed);
    result.inputBytes = plain.size();
    result.outputBytes = sealed.size();
    return result;
}

PackCryptResult DecryptFile(const std::filesystem::path& in, const std::filesystem::path& out,
                            const std::optional<std::string>& keyName) {
    PackCryptResult result;
    result.keyName = ChooseName(keyName, in, "IN");
    const Platform::Bytes sealed = ReadWholeFile(in);
    Platform::Bytes plain;
    try {
        plain = Korvo::Game::DecryptorUtils::Decryptor(result.keyName, sealed);
    } catch (const Platform::CryptoError& e) {
        // The message shows the name used, since a renamed file needs its former name passed
        // explicitly.
        throw PackError("cannot decrypt '" + in.string() + "' with the key of the name '" + result.keyName +
                        "': " + e.what());
    }
    WriteFileAtomically(out, plain);
    result.inputBytes = sealed.size();
    result.outputBytes = plain.size();
    return result;
}

} // namespace Quorlin::Pack
