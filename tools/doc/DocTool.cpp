/*
 * Implements the lumetra-doc commands: compile turns a JSON form into document bytes, dump turns
 * document bytes into a JSON form, check prints a summary of a document that reads, and pack fuses
 * a document into a copy of the player. Both conversions walk a scratch SceneDocument's Fields
 * through a TeeVisitor that pairs a source visitor with a sink visitor. Each command catches its
 * own errors, prints them to stderr and returns 0 or 1. Files are written through
 * WriteFileAtomically.
 */
#include "DocTool.h"

#include <limits>
#include <iostream>
#include <new>
#include <span>
#include <sstream>
#include <stdexcept>

#include "TeeVisitor.h"
#include "player/DocumentSource.h"
#include "document/ArchiveVisitors.h"
#include "platform/posix/Files.h"
#include "platform/posix/UserPaths.h"
#include "show/Document.h"

namespace lumetra {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWrongFormat = "Cannot open file: Wrong file format.";

// Reads a whole regular file; throws std::runtime_error with the reason. The bytes stay in
// the string they are read into (one copy of the document in memory, not two).
std::string ReadFile(const std::string& path) {
    std::string bytes, error;
    // No size cap is passed, so a file of any size is read whole. Any result other than
    // FileRead::Ok becomes an exception carrying the reader's message.
    if (ReadWholeFile(path, &bytes, std::numeric_limits<size_t>::max(), &error) != FileRead::Ok) {
        throw std::runtime_error("cannot open " + path + ": " + error);
    }
    return bytes;
}

std::span<const uint8_t> BytesOf(const std::string& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// Writes through a temporary file and a rename, so a failed write leaves no half file.
void WriteFileAtomically(const fs::path& path, const void* data, size_t size,
                         fs::perms permissions = fs::perms::owner_read | fs::perms::owner_write |
                                                 fs::perms::group_read | fs::perms::others_read) {
    std::string error;
    if (!ReplaceFileAtomically(path.string(), std::string_view(static_cast<const char*>(data), size),
                               permissions, &error)) {
        throw std::runtime_error("cannot write " + path.string() + ": " + error);
    }
}

// Count and word together: 1 gives "1 slide", while 0 and 3 give "0 slides" and "3 slides".
std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// The scratch document supplies the walk over the fields and the sink's bytes are the result.
// Payload files named in the form resolve against baseDir.
std::vector<uint8_t> CompileJson(const Json& form, const fs::path& baseDir) {
    JsonReader source(form, baseDir);
    ByteSink sink;
    DS_IOF_W<ByteSink> archive(&sink);
    ArchiveWriter writer(archive);
    TeeVisitor tee(source, writer);
    SceneDocument scratch;
    scratch.Fields(tee);
    return sink.Take();
}

void DumpJson(std::span<const uint8_t> bytes, Json& form, const fs::path& payloadDir,
              const std::string& payloadRef) {
    ResourceBuffer buffer(bytes);
    DS_IOF_R<ResourceBuffer> archive(&buffer);
    ArchiveReader source(archive);
    JsonWriter sink(form, payloadDir, payloadRef);
    TeeVisitor tee(source, sink);
    SceneDocument scratch;
    scratch.Fields(tee);
    // Bytes left after the document was read do not fail the dump; their count is recorded in the
    // form as "trailingBytes".
    if (buffer.Remaining() > 0) form["trailingBytes"] = buffer.Remaining();
}

std::string Summary(std::span<const uint8_t> bytes) {
    // Layers and sounds are summed over all slides, e.g. two slides with 3 and 1 layers give "4
    // layers".
    SceneDocument document = ReadDocument(bytes);
    size_t layers = 0;
    size_t sounds = 0;
    for (const auto& slide : document.root->slides) {
        layers += slide->layers.size();
        sounds += slide->sounds.size();
    }
    const auto& res = *document.resources;
    std::ostringstream out;
    out << "ok: " << Plural(document.root->slides.size(), "slide", "slides") << ", "
        << Plural(layers, "layer", "layers") << ", " << Plural(sounds, "sound", "sounds") << ", "
        << Plural(document.root->audioFiles.size(), "music file", "music files") << ", "
        << Plural(res.storedImages.size(), "stored image", "stored images") << ", "
        << Plural(res.storedFiles.size(), "stored file", "stored files") << ", "
        << Plural(res.storedMasks.size(), "mask", "masks") << " (" << bytes.size() << " bytes)";
    return out.str();
}

int CompileCommand(const std::string& input, const std::string& output) {
    try {
        const auto text = ReadFile(input);
        const Json form = Json::parse(text.begin(), text.end());
        const auto bytes = CompileJson(form, fs::path(input).parent_path());
        WriteFileAtomically(output, bytes.data(), bytes.size());
        return 0;
    } catch (const Json::parse_error& e) {
        std::cerr << "lumetra-doc: " << input << " is not valid JSON: " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "lumetra-doc: " << input << ": " << e.what() << "\n";
    }
    return 1;
}

int DumpCommand(const std::string& input, const std::optional<std::string>& output,
                bool inlinePayloads) {
    std::string bytes;
    // A file that cannot be read ends the command before anything is written.
    try {
        bytes = ReadFile(input);
    } catch (const std::exception& e) {
        std::cerr << "lumetra-doc: " << e.what() << "\n";
        return 1;
    }
    fs::path payloadDir;
    std::string payloadRef;
    // Payloads go to files only when the form goes to a file and inlining was not asked for.
    // Output "out/show.json" gives payloadRef "show.files" and payloadDir "out/show.files".
    // Otherwise payloadDir stays empty and JsonWriter writes base64 inline.
    if (output && !inlinePayloads) {
        const fs::path out(*output);
        payloadRef = out.stem().string() + ".files";
        payloadDir = out.parent_path() / payloadRef;
    }
    Json form;
    int status = 0;
    std::string error;
    try {
        DumpJson(BytesOf(bytes), form, payloadDir, payloadRef);
    } catch (const DocumentError& e) {
        // What the player and check say of a document they cannot read.
        error = std::string(kWrongFormat) + "\n" + e.Reason() + " at byte " + std::to_string(e.Offset());
        status = 1;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        status = 1;
    } catch (const std::exception& e) {
        error = e.what();
        status = 1;
    }
    // The form is written even when dumping failed, so it shows what was read up to the error. The
    // error follows on stderr and the status stays 1.
    const std::string text = form.dump(2) + "\n";
    if (output) {
        try {
            WriteFileAtomically(*output, text.data(), text.size());
        } catch (const std::exception& e) {
            std::cerr << "lumetra-doc: " << e.what() << "\n";
            return 1;
        }
    } else {
        std::cout << text;
    }
    if (status != 0) std::cerr << error << "\n";
    return status;
}

int PackCommand(const std::string& input, const std::string& output,
                const std::optional<std::string>& player) {
    try {
        const auto document = ReadFile(input);
        Summary(BytesOf(document));  // a document that does not read is not packed
        // A tool at "bin/lumetra-doc.exe" looks for "bin/lumetra.exe", and one with no extension
        // looks for "bin/lumetra".
        const fs::path self = CurrentExecutablePath();
        // The player beside this tool, with this tool's own ending ("lumetra.exe" on Windows).
        const std::string playerPath =
            player ? *player : (self.parent_path() / ("lumetra" + self.extension().string())).string();
        // program is a view into programText, so programText must stay alive until FuseDocument
        // has run.
        const std::string programText = ReadFile(playerPath);
        auto program = BytesOf(programText);
        // A player that already carries a document gives it up for the new one.
        if (auto fused = FusedDocument(playerPath)) program = program.first(program.size() - fused->size() - 16);
        const auto packed = FuseDocument(program, BytesOf(document));
        // The packed copy is executable: the owner may read, write and run it, and group and
        // others may read and run it.
        WriteFileAtomically(output, packed.data(), packed.size(),
                            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
        std::cout << "packed " << input << " into " << output << "\n";
        return 0;
    } catch (const DocumentError& e) {
        std::cerr << kWrongFormat << "\n" << e.Reason() << " at byte " << e.Offset() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "lumetra-doc: " << e.what() << "\n";
    }
    return 1;
}

// Every failure, including a file that cannot be read, is reported under the kWrongFormat heading.
int CheckCommand(const std::string& input) {
    try {
        const auto bytes = ReadFile(input);
        std::cout << Summary(BytesOf(bytes)) << "\n";
        return 0;
    } catch (const DocumentError& e) {
        std::cerr << kWrongFormat << "\n" << e.Reason() << " at byte " << e.Offset() << "\n";
    } catch (const std::bad_alloc&) {
        std::cerr << kWrongFormat << "\nthe document needs more memory than there is\n";
    } catch (const std::exception& e) {
        std::cerr << kWrongFormat << "\n" << e.what() << "\n";
    }
    return 1;
}

}  // namespace lumetra
