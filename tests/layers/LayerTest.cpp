// The layering of the sources: which folder may include which, and where system headers may
// appear. Dependencies point one way (player and shell above the show, the show above the
// layer families, the families above the scene base, then parameters, the document and the
// base), each family stands alone, and only platform/ talks to the operating system, OpenGL,
// audio or the windowing system. Above platform/, code uses the system-neutral interfaces
// (window/, render/'s Device and GlContext, posix/'s functions), never a windowing library's
// own classes, and no system header reaches it through a platform header either.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSourceDir = fs::path(LUMETRA_SOURCE_DIR) / "src";

// Folder -> folders its files may include (its own folder is always allowed).
const std::map<std::string, std::set<std::string>>& AllowedEdges() {
    // What the player may use of platform/: the interfaces, not the windowing library.
    static const std::set<std::string> kPlatformInterfaces = {
        "platform/render", "platform/headless", "platform/audio", "platform/window",
        "platform/posix", "platform/ui"};
    static const std::map<std::string, std::set<std::string>> edges = [] {
        std::map<std::string, std::set<std::string>> e;
        e["base"] = {};
        e["document"] = {"base"};
        e["params"] = {"base", "document"};
        e["platform/posix"] = {"base"};
        e["platform/render"] = {"base"};
        e["platform/audio"] = {"base"};
        e["platform/headless"] = {"base", "platform/render"};
        e["platform/window"] = {"base", "platform/render"};
        e["platform/x11"] = {"base", "platform/render", "platform/posix", "platform/window"};
        e["platform/wayland"] = {"base", "platform/render", "platform/posix", "platform/window"};
        e["platform/desktop"] = {"platform/window", "platform/x11", "platform/wayland"};
        e["platform/ui"] = {"base"};
        e["platform/gtk"] = {"base", "platform/posix", "platform/ui"};
        e["platform/win32"] = {"base", "platform/render", "platform/posix", "platform/window",
                               "platform/ui"};
        e["scene"] = {"base", "document", "params", "platform/render", "platform/posix"};
        const std::set<std::string> family = {"base", "document", "params", "platform/render",
                                              "platform/posix", "scene"};
        e["lights"] = family;
        e["lights"].insert("effects");  // a light may run a screen effect (the underwater light)
        e["effects"] = family;
        e["particles"] = family;
        e["objects3d"] = family;
        e["sound"] = family;
        e["sound"].insert("platform/audio");
        e["show"] = family;
        e["show"].insert({"lights", "effects", "particles", "objects3d", "sound"});
        e["shell"] = {"base", "platform/posix", "platform/ui"};
        // The desktop icon layer's logic: the folder's items come through platform/ui's
        // interface, files through platform/posix.
        e["desktop"] = {"base", "platform/posix", "platform/ui"};
        e["player"] = {"base", "document", "params", "scene", "lights", "effects", "particles",
                       "objects3d", "sound", "show", "shell", "desktop"};
        e["player"].insert(kPlatformInterfaces.begin(), kPlatformInterfaces.end());
        return e;
    }();
    return edges;
}

// The folder a file belongs to: its first path part, or the first two under platform/.
std::string FolderOf(const fs::path& relative) {
    auto it = relative.begin();
    std::string first = it->string();
    if (first == "platform" && std::next(it) != relative.end()) return first + "/" + std::next(it)->string();
    return first;
}

struct IncludeLine {
    std::string file;
    int line;
    std::string target;
    bool system;
};

std::vector<IncludeLine> IncludesOf(const fs::path& file) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<IncludeLine> out;
    std::ifstream in(file);
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        std::smatch m;
        if (std::regex_search(text, m, include))
            out.push_back({file.string(), number, m[2].str(), m[1].str() == "<"});
    }
    return out;
}

// A project include names its folder as the first part (or two, under platform/).
std::string TargetFolder(const std::string& target) { return FolderOf(fs::path(target)); }

// System headers that belong to platform/ alone.
bool IsPlatformHeader(const std::string& header) {
    static const std::regex platform(
        R"(^(X11/|GL/|GLES|EGL/|KHR/|epoxy/|AL/|gtk/|gdk/|glib|gio/|libayatana|libnotify/|wayland-|)"
        R"(sys/|unistd\.h$|fcntl\.h$|signal\.h$|pwd\.h$|dlfcn\.h$|poll\.h$|dirent\.h$|)"
        R"(spawn\.h$|termios\.h$|linux/|windows\.h$|winsock|shlobj|d3d|dsound|sndfile|mpg123))");
    return std::regex_search(header, platform);
}

std::vector<fs::path> SourceFiles(const fs::path& root) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
    }
    return files;
}

// The first platform system header a project header includes, directly or through other
// project headers; empty when there is none.
class SystemHeaderReach {
public:
    explicit SystemHeaderReach(fs::path root) : root_(std::move(root)) {}

    std::string Of(const std::string& header) {
        if (const auto known = found_.find(header); known != found_.end()) return known->second;
        found_[header] = "";  // an include cycle ends here
        std::string reached;
        for (const auto& inc : IncludesOf(root_ / header)) {
            if (inc.system) {
                if (IsPlatformHeader(inc.target)) reached = "<" + inc.target + ">";
            } else if (std::string deeper = Of(inc.target); !deeper.empty()) {
                reached = deeper + " through " + inc.target;
            }
            if (!reached.empty()) break;
        }
        return found_[header] = reached;
    }

private:
    fs::path root_;
    std::map<std::string, std::string> found_;
};

// Checks every file under root and returns one line per broken rule.
std::vector<std::string> Violations(const fs::path& root, const std::vector<fs::path>& files) {
    std::vector<std::string> problems;
    const auto& edges = AllowedEdges();
    SystemHeaderReach reach(root);
    for (const auto& file : files) {
        const std::string folder = FolderOf(fs::relative(file, root));
        const auto allowed = edges.find(folder);
        if (allowed == edges.end()) {
            problems.push_back(file.string() + ": folder " + folder + " has no row in the layer table");
            continue;
        }
        const bool platform = folder.rfind("platform/", 0) == 0;
        for (const auto& inc : IncludesOf(file)) {
            const std::string where = inc.file + ":" + std::to_string(inc.line) + ": ";
            if (inc.system) {
                if (!platform && IsPlatformHeader(inc.target))
                    problems.push_back(where + "system header <" + inc.target + "> outside platform/");
                continue;
            }
            const std::string target = TargetFolder(inc.target);
            if (target != folder && !allowed->second.contains(target))
                problems.push_back(where + folder + " may not include " + inc.target);
            else if (!platform && target.rfind("platform/", 0) == 0) {
                if (std::string reached = reach.Of(inc.target); !reached.empty())
                    problems.push_back(where + "system header " + reached + " through " +
                                       inc.target + " outside platform/");
            }
        }
    }
    return problems;
}

TEST(LayerTest, IncludesFollowTheLayerTable) {
    const auto problems = Violations(kSourceDir, SourceFiles(kSourceDir));
    std::string report;
    for (const auto& p : problems) report += p + "\n";
    EXPECT_TRUE(problems.empty()) << report;
}

TEST(LayerTest, EveryFolderHasARow) {
    for (const fs::path& parent : {kSourceDir, kSourceDir / "platform"}) {
        for (const auto& entry : fs::directory_iterator(parent)) {
            if (!entry.is_directory()) continue;
            const std::string name = FolderOf(fs::relative(entry.path(), kSourceDir));
            if (name == "platform") continue;
            EXPECT_TRUE(AllowedEdges().contains(name)) << name;
        }
    }
}

TEST(LayerTest, TheCheckCatchesAWrongInclude) {
    // The classifier itself: the scene base including a family, and a family including
    // another family, are refused; a family including the scene base is allowed.
    const auto& edges = AllowedEdges();
    EXPECT_FALSE(edges.at("scene").contains("lights"));
    EXPECT_FALSE(edges.at("particles").contains("lights"));
    EXPECT_TRUE(edges.at("particles").contains("scene"));
    EXPECT_TRUE(IsPlatformHeader("X11/Xlib.h"));
    EXPECT_TRUE(IsPlatformHeader("unistd.h"));
    EXPECT_TRUE(IsPlatformHeader("epoxy/gl.h"));
    EXPECT_FALSE(IsPlatformHeader("vector"));
    EXPECT_FALSE(IsPlatformHeader("cstdint"));
    // The player reaches the windowing system only through platform/window.
    EXPECT_FALSE(edges.at("player").contains("platform/x11"));
    EXPECT_TRUE(edges.at("player").contains("platform/window"));
}

TEST(LayerTest, ASystemHeaderBehindAPlatformHeaderIsCaught) {
    // A small source tree: the player includes a GL device header that includes GL, a
    // neutral interface (allowed), and the windowing library's own class (refused).
    const fs::path root = fs::temp_directory_path() / ("layer-test-" + std::to_string(getpid()));
    fs::remove_all(root);
    const auto write = [&](const std::string& name, const std::string& text) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name) << text;
    };
    write("platform/render/Device.h", "#include <memory>\n");
    write("platform/render/GlDevice.h", "#include \"platform/render/Device.h\"\n#include <epoxy/gl.h>\n");
    write("platform/window/HostWindow.h", "#include \"platform/render/Device.h\"\n");
    write("platform/x11/X11HostWindow.h", "#include \"platform/window/HostWindow.h\"\n");
    write("player/Run.cpp",
          "#include \"platform/window/HostWindow.h\"\n"
          "#include \"platform/render/GlDevice.h\"\n"
          "#include \"platform/x11/X11HostWindow.h\"\n");
    const auto problems = Violations(root, SourceFiles(root));
    fs::remove_all(root);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("Run.cpp:2: system header <epoxy/gl.h> through "
                               "platform/render/GlDevice.h outside platform/"),
              std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find("Run.cpp:3: player may not include platform/x11/"),
              std::string::npos)
        << problems[1];
}

}  // namespace
