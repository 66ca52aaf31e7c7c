#pragma once
// A forward-only read cursor over the bytes of a document. It keeps the end of the bytes,
// so that a read past the end raises the document error instead of reading whatever lies
// behind. Made over a shared buffer, it hands that buffer out as the owner of the byte
// blocks read from it (they stay views into it); over plain bytes, blocks are copied.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "document/DocumentError.h"

namespace lumetra {

class ResourceBuffer {
public:
    ResourceBuffer() = default;
    explicit ResourceBuffer(std::span<const uint8_t> bytes)
        : begin_(bytes.data()), cursor_(bytes.data()), end_(bytes.data() + bytes.size()) {}
    explicit ResourceBuffer(std::shared_ptr<const std::vector<uint8_t>> bytes)
        : ResourceBuffer(std::span<const uint8_t>(*bytes)) {
        owner_ = std::move(bytes);
    }

    // What keeps the bytes alive, when the buffer was made over a shared one.
    const std::shared_ptr<const std::vector<uint8_t>>& Owner() const { return owner_; }

    size_t Offset() const { return static_cast<size_t>(cursor_ - begin_); }
    size_t Remaining() const { return static_cast<size_t>(end_ - cursor_); }

    // The next n bytes; the cursor moves past them. Throws the document error when fewer
    // than n bytes are left.
    const uint8_t* Take(size_t n, const char* what) {
        if (n > Remaining()) {
            throw DocumentError(std::string("unexpected end of document while reading ") + what,
                                Offset());
        }
        const uint8_t* at = cursor_;
        cursor_ += n;
        return at;
    }

private:
    std::shared_ptr<const std::vector<uint8_t>> owner_;
    const uint8_t* begin_ = nullptr;
    const uint8_t* cursor_ = nullptr;
    const uint8_t* end_ = nullptr;
};

// Where a writing archive puts its bytes.
class ByteSink {
public:
    void Append(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + n);
    }
    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace lumetra
