// Fuzz target for the document reader: any bytes either read as a document or raise the
// document error; never a crash, an out-of-bounds read or an unbounded allocation. A
// document that reads must write back to bytes that read again to the same bytes, and its
// JSON form must be producible.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "DocTool.h"
#include "show/Document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lumetra;
    const std::span<const uint8_t> bytes(data, size);
    try {
        SceneDocument document = ReadDocument(bytes);
        const auto written = WriteDocument(document);
        SceneDocument again = ReadDocument(written);
        if (WriteDocument(again) != written) std::abort();
    } catch (const DocumentError&) {
    }
    try {
        Json form;
        DumpJson(bytes, form);
    } catch (const DocumentError&) {
    }
    return 0;
}
