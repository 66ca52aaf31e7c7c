/*
 * Writes one resource manager, with an entry in each of its four tables, as a record of version 1,
 * 2 and 3, then reads each record back to see which tables survive. Images and frame delays come
 * back at every version, stored files from version 2 and masks from version 3. The same object is
 * written each time, so only the version decides what is stored.
 */
#include <gtest/gtest.h>

#include "document/ArchiveVisitors.h"
#include "scene/DocResManager.h"

namespace lumetra {
namespace {

TEST(DocResManager, TablesByVersion) {
    DS_DocResManager manager;
    manager.storedImages.push_back({{u"C:\\a.png", 1370000000}, {{0, u"", {1, 2}, u"C:\\a.png"}}});
    manager.storedDelays.push_back({{u"C:\\anim.png", 1}, {0.1f, 0.2f, 0.3f}});
    manager.storedFiles.push_back({{u"common_res.dll", 7}, {{7, u"common_res.dll", {}, u""}}});
    manager.storedMasks.push_back({u"{01234567-89AB-CDEF-0123-456789ABCDEF}", u"m", true, {{5}, u""}});

    for (int32_t version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        ByteSink sink;
        DS_IOF_W<ByteSink> out(&sink);
        ArchiveWriter writer(out);
        writer.Record(nullptr, manager.ClassName(), version, [&](auto& v) { manager.Fields(v); });

        ResourceBuffer buffer(sink.Bytes());
        DS_IOF_R<ResourceBuffer> in(&buffer);
        ArchiveReader reader(in);
        DS_DocResManager back;
        reader.Item(nullptr, back);
        // Nothing is left over, so the reader took exactly the fields that the writer stored for
        // this version.
        EXPECT_EQ(buffer.Remaining(), 0u);
        EXPECT_EQ(back.storedImages, manager.storedImages);
        EXPECT_EQ(back.storedDelays, manager.storedDelays);
        EXPECT_EQ(back.storedFiles.size(), version > 1 ? 1u : 0u);
        EXPECT_EQ(back.storedMasks.size(), version > 2 ? 1u : 0u);
    }
}

}  // namespace
}  // namespace lumetra
