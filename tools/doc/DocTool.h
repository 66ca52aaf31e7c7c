#pragma once
// The commands of lumetra-doc, as functions the tests call directly.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "JsonForm.h"

namespace lumetra {

// The JSON form to document bytes. Throws JsonFormError when the form does not describe a
// document (unknown class, bad value, missing payload file).
std::vector<uint8_t> CompileJson(const Json& form, const std::filesystem::path& baseDir);

// Document bytes to the JSON form. On a format error, `form` holds what was read up to the
// error and DocumentError is thrown.
void DumpJson(std::span<const uint8_t> bytes, Json& form,
              const std::filesystem::path& payloadDir = {}, const std::string& payloadRef = {});

// The one-line summary `check` prints for a document that reads.
std::string Summary(std::span<const uint8_t> document);

// Commands: exit status 0 (done), 1 (the input is not a valid document or form).
int CompileCommand(const std::string& input, const std::string& output);
int DumpCommand(const std::string& input, const std::optional<std::string>& output,
                bool inlinePayloads);
int CheckCommand(const std::string& input);
// Writes a copy of the player that plays the document (which must read).
int PackCommand(const std::string& input, const std::string& output,
                const std::optional<std::string>& player);

}  // namespace lumetra
