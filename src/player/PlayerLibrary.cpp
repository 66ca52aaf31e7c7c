/*
 * Opens the resource library from the folder given, else the default one. A path that is not a
 * directory is reported once per process on stderr.
 */
#include "player/PlayerLibrary.h"

#include <iostream>
#include <system_error>

namespace lumetra {

ResourceLibrary OpenPlayerLibrary(const std::optional<std::string>& folder) {
    const std::filesystem::path directory = folder ? std::filesystem::path(*folder) : DefaultLibraryDirectory();
    std::error_code error;
    static bool said = false;  // a desktop player opens it again on every resume
    if (!std::filesystem::is_directory(directory, error) && !said) {
        said = true;
        std::cerr << "lumetra: no resource library in " << directory.string()
                  << ": the pictures, borders and effects it gives are missing\n";
    }
    // The library is made even for a missing folder, so the scene still plays without it.
    return ResourceLibrary(directory);
}

}  // namespace lumetra
