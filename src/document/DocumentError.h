#pragma once
// The one error a document can raise while it is read: it carries the code 0x8200000B that
// the start-up handler turns into "Cannot open file: Wrong file format.", the byte offset at
// which reading stopped, and a reason for people (the tool prints both).

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace lumetra {

constexpr uint32_t kDocumentErrorCode = 0x8200000B;

class DocumentError : public std::runtime_error {
public:
    DocumentError(std::string reason, size_t offset)
        : std::runtime_error(reason + " (at byte " + std::to_string(offset) + ")"),
          reason_(std::move(reason)),
          offset_(offset) {}

    uint32_t Code() const { return kDocumentErrorCode; }
    size_t Offset() const { return offset_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string reason_;
    size_t offset_;
};

}  // namespace lumetra
