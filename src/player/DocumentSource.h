#pragma once
// Where the player's document comes from, in order of preference: a file named on the command
// line, a document fused into the executable (lumetra-doc pack), the built-in demo.
//
// A fused document is appended to a copy of the player: the document's bytes, then its size
// as 8 bytes little-endian, then the 8-byte mark "LMTRDOC1".

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumetra {

inline constexpr char kFusedMark[8] = {'L', 'M', 'T', 'R', 'D', 'O', 'C', '1'};

// The document fused into the executable file at `path`, if it carries one.
std::optional<std::vector<uint8_t>> FusedDocument(const std::string& path);

// Appends a document to a copy of a player executable.
std::vector<uint8_t> FuseDocument(std::span<const uint8_t> player, std::span<const uint8_t> document);

// The demo compiled into the player.
std::span<const uint8_t> BuiltinDemo();

}  // namespace lumetra
