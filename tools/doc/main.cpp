// lumetra-doc: the scene document tool. It compiles the JSON form of a document into a
// document, dumps a document into its JSON form, checks that a document reads through the
// player's own classes, and prints the record layout of every class.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "DocTool.h"
#include "Schema.h"

namespace {

// Printed to stdout for --help and to stderr after every usage error.
constexpr const char* kUsage =
    "usage: lumetra-doc compile IN.json -o OUT       JSON form to document\n"
    "       lumetra-doc dump IN [-o OUT.json] [--inline]\n"
    "                                                document to JSON form (stdout by default;\n"
    "                                                with -o, payloads go to OUT.files/ unless\n"
    "                                                --inline puts them in base64)\n"
    "       lumetra-doc check IN                     read IN as the player does\n"
    "       lumetra-doc pack IN -o PLAYER [--player PATH]\n"
    "                                                a copy of the player (default: lumetra\n"
    "                                                beside this tool) that plays IN\n"
    "       lumetra-doc schema                       the record layout of every class\n"
    "                                                (Markdown, from the field lists)\n"
    "       lumetra-doc --help | --version\n";

// Every command-line mistake exits with status 2; the command functions return their own status.
int Usage(const std::string& problem) {
    std::cerr << "lumetra-doc: " << problem << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("no command given");
    const std::string command = args[0];
    if (command == "--help" || command == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "--version") {
        std::cout << "lumetra-doc " << LUMETRA_VERSION << "\n";
        return 0;
    }

    // Handled before option parsing because schema takes no input file and accepts nothing after
    // the command.
    if (command == "schema") {
        if (args.size() > 1) return Usage("schema takes no arguments");
        std::cout << lumetra::SchemaMarkdown();
        return 0;
    }

    std::optional<std::string> input;
    std::optional<std::string> output;
    std::optional<std::string> player;
    bool inlinePayloads = false;
    // Options may come before or after the input file. --player is recognised only for pack and
    // --inline only for dump; elsewhere they fall through to the unknown-option branch. A lone "-"
    // is not treated as an option and is taken as the input name.
    for (size_t i = 1; i < args.size(); ++i) {
        // -o is accepted here for every command. Check rejects it later, while compile and pack
        // require it.
        if (args[i] == "-o") {
            if (i + 1 >= args.size()) return Usage("-o needs a file name");
            output = args[++i];
        } else if (args[i] == "--player" && command == "pack") {
            if (i + 1 >= args.size()) return Usage("--player needs a file name");
            player = args[++i];
        } else if (args[i] == "--inline" && command == "dump") {
            inlinePayloads = true;
        } else if (!args[i].empty() && args[i][0] == '-' && args[i] != "-") {
            return Usage("unknown option " + args[i]);
        } else if (!input) {
            input = args[i];
        } else {
            return Usage("too many arguments");
        }
    }
    // This runs before the command is matched, so an unknown command given without a file reports
    // the missing input rather than the unknown command.
    if (!input) return Usage("no input file given");

    if (command == "compile") {
        if (!output) return Usage("compile needs -o OUT");
        return lumetra::CompileCommand(*input, *output);
    }
    if (command == "pack") {
        if (!output) return Usage("pack needs -o PLAYER");
        return lumetra::PackCommand(*input, *output, player);
    }
    // Dump receives the optional output as is; per the usage text, without -o the JSON goes to
    // stdout.
    if (command == "dump") return lumetra::DumpCommand(*input, output, inlinePayloads);
    if (command == "check") {
        if (output) return Usage("check takes no -o");
        return lumetra::CheckCommand(*input);
    }
    // Reached only by an unrecognised command that was given an input file.
    return Usage("unknown command " + command);
}
