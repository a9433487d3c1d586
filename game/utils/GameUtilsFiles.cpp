// GameUtils: UTF-8 text files and MD5 digests (through OpenSSL's libcrypto where the build has it).
#if BT_HAS_LIBCRYPTO
#include <openssl/evp.h>
#endif

#include <array>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "game/utils/GameUtils.h"
#include "game/utils/Md5.h"

namespace Korvo::Utils {

namespace {

namespace fs = std::filesystem;

// Loading checks the path, reads the whole file, drops a byte order mark, sanitises the UTF-8 and
// splits the text into lines; saving writes lines back with "\n" after each. The hash overloads
// differ in how they prepare their bytes and meet in Md5Hex, whose body depends on the build and
// which returns 32 lowercase hexadecimal digits through Hex. Failures come back as false, an empty
// optional or, from the libcrypto body, an empty string. Nothing is kept between calls.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.emplace_back(text.substr(start, i - start));
        // "\r\n" is one line end: without this skip, "a\r\nb" would give "a", "" and "b". A lone
        // "\r" ends a line too.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A final line end does not start another line.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string Hex(const unsigned char* digest, size_t length) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        // High half first, and two digits for each byte, so 10 becomes "0a".
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0x0F];
    }
    return out;
}

#if BT_HAS_LIBCRYPTO
std::string Md5Hex(const void* data, size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    static const char empty = 0;
    // Empty input may come with a null pointer, so size 0 passes a valid address instead; no byte
    // of it is read.
    if (EVP_Digest(size ? data : &empty, size, digest, &length, EVP_md5(), nullptr) != 1 || length != 16) {
        eng::Log::Error("GameUtils.GetMD5Hash: libcrypto could not compute an MD5 digest");
        return {};
    }
    return Hex(digest, length);
}
#else
std::string Md5Hex(const void* data, size_t size) {
    std::array<uint8_t, 16> digest = Md5::Digest(data, size);
    return Hex(digest.data(), digest.size());
}
#endif

}  // namespace

bool GameUtils::RemoveTextFile(const std::filesystem::path& fileName) {
    std::error_code ec;
    // Without this test fs::remove would also delete an empty directory. The error_code overloads
    // report failure through `ec` instead of throwing.
    if (!fs::is_regular_file(fileName, ec)) return false;
    return fs::remove(fileName, ec) && !ec;
}

std::optional<std::vector<std::string>> GameUtils::LoadTextFile(const std::string& fileName,
                                                                bool fromResourcesFolder) {
    std::error_code ec;
    fs::path path = fileName;
    if (fromResourcesFolder) {
        // A text resource is named without its extension, as long as one of these fits.
        static constexpr const char* kEndings[] = {"", ".txt", ".json", ".csv", ".xml", ".bytes"};
        fs::path base = ContentDirectory() / fileName;
        path.clear();
        // The empty ending comes first, so a full name such as "words.txt" is taken as it stands,
        // while "words" tries "words.txt" before "words.json". `+=` extends the last path
        // component, where `/=` would start a new one.
        for (const char* ending : kEndings) {
            fs::path candidate = base;
            candidate += ending;
            if (fs::is_regular_file(candidate, ec)) {
                path = candidate;
                break;
            }
        }
        if (path.empty()) {
            eng::Log::Warning("GameUtils.LoadTextFile: no text named \"" + fileName + "\" in " +
                              ContentDirectory().string());
            return std::nullopt;
        }
    } else if (!fs::is_regular_file(path, ec)) {
        // A missing file outside the content folder gives no log line, unlike a missing resource.
        return std::nullopt;
    }

    std::string data, why;
    if (!eng::ReadRegularFile(path, data, why)) {
        eng::Log::Warning("GameUtils.LoadTextFile: could not read " + path.string() + ": it " + why);
        return std::nullopt;
    }
    std::string_view text = data;
    // Left in place, the mark would become part of the first line.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return SplitLines(eng::Utf8::Sanitize(text));
}

bool GameUtils::SaveTextFile(const std::filesystem::path& fileName, const std::vector<std::string>& lines,
                             bool append) {
    // Binary mode keeps "\n" as one byte on every platform. Without `append` the old content is
    // gone once the file opens, even if a later write fails.
    std::ofstream out(fileName, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    if (!out) {
        eng::Log::Warning("GameUtils.SaveTextFile: could not open " + fileName.string() + " for writing");
        return false;
    }
    for (const std::string& line : lines) out << line << '\n';
    // Stream writes are buffered, so a full disk may show only here; the check below has to follow
    // the flush.
    out.flush();
    if (!out) {
        eng::Log::Warning("GameUtils.SaveTextFile: could not write " + fileName.string());
        return false;
    }
    return true;
}

std::string GameUtils::GetMD5Hash(std::string_view str) {
    // The ASCII bytes: one "?" for every character outside ASCII (and for every malformed byte).
    std::string ascii;
    ascii.reserve(str.size());
    for (size_t i = 0; i < str.size();) {
        bool valid = true;
        // Next moves `i` past the character it reads, which is why the loop has no step of its
        // own. A two-byte "é" therefore adds one "?", and "é" and "ü" hash alike.
        char32_t cp = eng::Utf8::Next(str, i, valid);
        ascii += valid && cp < 0x80 ? char(cp) : '?';
    }
    return Md5Hex(ascii.data(), ascii.size());
}

std::string GameUtils::GetMD5Hash(std::span<const uint8_t> bytes) {
    return Md5Hex(bytes.data(), bytes.size());
}

std::string GameUtils::GetMD5Hash(std::string_view str, std::string_view k1, std::string_view k2) {
    std::string joined;
    joined.reserve(k1.size() + str.size() + k2.size());
    // The order is k1, str, k2: "b" with keys "a" and "c" hashes "abc". The bytes go in unchanged,
    // without the "?" replacement of the single-string overload.
    joined.append(k1).append(str).append(k2);
    return Md5Hex(joined.data(), joined.size());
}

}  // namespace Korvo::Utils
