// MD5 (RFC 1321) in portable C++, for builds without libcrypto (the web build); the desktop
// digests through libcrypto (GameUtils::GetMD5Hash).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Korvo::Utils::Md5 {

std::array<uint8_t, 16> Digest(const void* data, size_t size);

}  // namespace Korvo::Utils::Md5
