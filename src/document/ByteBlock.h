#pragma once
// The bytes of a stored file or blob. Read from a loaded document they are a view into the
// document's own buffer, which they keep alive, so that reading copies none of them; made
// at run time (or read from a buffer without an owner) they own a vector of their own.
// Either way they never change once made.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

namespace lumetra {

class ByteBlock {
public:
    ByteBlock() = default;
    // Owns the bytes.
    ByteBlock(std::vector<uint8_t> bytes) {  // NOLINT: a vector is a byte block
        if (bytes.empty()) return;
        auto owned = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
        view_ = *owned;
        owner_ = std::move(owned);
    }
    ByteBlock(std::initializer_list<uint8_t> bytes) {
        if (bytes.size() == 0) return;
        auto owned = std::make_shared<const std::vector<uint8_t>>(bytes);
        view_ = *owned;
        owner_ = std::move(owned);
    }
    // A view of bytes that `owner` keeps alive.
    ByteBlock(std::shared_ptr<const void> owner, std::span<const uint8_t> view)
        : owner_(view.empty() ? nullptr : std::move(owner)), view_(view) {}

    const uint8_t* data() const { return view_.data(); }
    size_t size() const { return view_.size(); }
    bool empty() const { return view_.empty(); }
    const uint8_t* begin() const { return view_.data(); }
    const uint8_t* end() const { return view_.data() + view_.size(); }
    const uint8_t& operator[](size_t i) const { return view_[i]; }
    std::span<const uint8_t> Span() const { return view_; }
    operator std::span<const uint8_t>() const { return view_; }  // NOLINT
    std::vector<uint8_t> ToVector() const { return {begin(), end()}; }

    friend bool operator==(const ByteBlock& a, const ByteBlock& b) {
        return std::ranges::equal(a.view_, b.view_);
    }
    friend bool operator==(const ByteBlock& a, const std::vector<uint8_t>& b) {
        return std::ranges::equal(a.view_, b);
    }

private:
    std::shared_ptr<const void> owner_;
    std::span<const uint8_t> view_;
};

}  // namespace lumetra
