/*
 * Reads and writes scene documents by running one field list through either an archive reader or
 * an archive writer, so loading and saving share one order: header, root slide show, resource
 * manager. Reading wraps the shared bytes in a resource buffer that the stored files can view
 * into.
 */
#include "show/Document.h"

#include "document/ArchiveVisitors.h"

namespace lumetra {

// Reader and writer both walk this order, so moving a field changes the byte layout of every
// document.
void SceneDocument::Fields(FieldVisitor& v) {
    v.String("header", header);
    v.Item("root", *root);
    v.Item("resources", *resources);
}

SceneDocument ReadDocument(std::span<const uint8_t> bytes) {
    return ReadDocument(std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end()));
}

SceneDocument ReadDocument(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    // Null or zero-length input is refused before any archive is built, so the reader never starts
    // on nothing.
    if (!bytes || bytes->empty()) throw DocumentError("the document is empty", 0);
    ResourceBuffer buffer(std::move(bytes));
    DS_IOF_R<ResourceBuffer> archive(&buffer);
    ArchiveReader reader(archive);
    SceneDocument document;
    document.Fields(reader);  // refuses a slide show without slides, or with too many
    return document;
}

std::vector<uint8_t> WriteDocument(SceneDocument& document) {
    ByteSink sink;
    DS_IOF_W<ByteSink> archive(&sink);
    ArchiveWriter writer(archive);
    document.Fields(writer);
    return sink.Take();
}

}  // namespace lumetra
