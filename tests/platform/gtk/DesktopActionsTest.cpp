// Files dropped on the desktop, copied into its folder through GIO (no display): a taken name
// gets a number and nothing is overwritten, links stay links, and what is not a local file
// (another machine's address, a folder, the desktop's own file) is refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/DesktopActions.h"
#include "support/TempDir.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

std::string Uri(const fs::path& path) {
    return "file://" + path.string();
}

TEST(CopyIntoFolder, CopiesUnderAFreeNameAndRefusesWhatIsNotALocalFile) {
    test::TempDir dir;
    const fs::path desktop = dir / "Desktop", elsewhere = dir / "elsewhere";
    fs::create_directories(desktop);
    fs::create_directories(elsewhere / "sub");
    std::ofstream(elsewhere / "report.txt") << "mine";
    std::ofstream(desktop / "report.txt") << "already here";
    fs::create_symlink("/nonexistent", elsewhere / "link");

    std::string name, error;
    ASSERT_TRUE(CopyIntoFolder(Uri(elsewhere / "report.txt"), desktop.string(), &name, &error)) << error;
    EXPECT_EQ(name, "report (2).txt");
    ASSERT_TRUE(CopyIntoFolder(Uri(elsewhere / "report.txt"), desktop.string(), &name, &error)) << error;
    EXPECT_EQ(name, "report (3).txt");
    std::ifstream kept(desktop / "report.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "already here");
    ASSERT_TRUE(CopyIntoFolder(Uri(elsewhere / "link"), desktop.string(), &name, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(desktop / "link"));

    const struct {
        std::string uri;
        const char* why;
    } refused[] = {{"https://example.invalid/x.txt", "another machine's"},
                   {Uri(elsewhere / "sub"), "a folder"},
                   {Uri(desktop / "report.txt"), "already in the folder"},
                   {Uri(elsewhere / "missing.txt"), "missing"},
                   {"file:///", "the root"}};
    for (const auto& r : refused) {
        std::string got, why;
        EXPECT_FALSE(CopyIntoFolder(r.uri, desktop.string(), &got, &why)) << r.why;
        EXPECT_FALSE(why.empty()) << r.why;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(desktop), fs::directory_iterator()), 4);
}

}  // namespace
}  // namespace lumetra
