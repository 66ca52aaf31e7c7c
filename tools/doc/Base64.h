#pragma once
// Base64 (RFC 4648, with padding) for payloads written inline in the JSON form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <span>
#include <vector>

namespace lumetra {

std::string EncodeBase64(std::span<const uint8_t> bytes);
// Decodes; whitespace is skipped. Returns nothing on any other character or bad padding.
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text);

}  // namespace lumetra
