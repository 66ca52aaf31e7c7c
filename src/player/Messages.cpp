/*
 * Turns a failed document load into the titled wrong-format message. LoadOrReport catches only the
 * three document-related exceptions, so any other exception reaches its caller.
 */
#include "player/Messages.h"

#include <iostream>
#include <new>
#include <stdexcept>

#include "document/DocumentError.h"

namespace lumetra {

void ReportWrongFormat(const std::string& source, const std::string& reason) {
    std::cerr << kMessageTitle << ": " << kWrongFormat << "\n" << source << ": " << reason << "\n";
}

bool LoadOrReport(const std::function<void()>& load, const std::string& source) {
    try {
        load();
        return true;
    } catch (const DocumentError& e) {
        // The error's byte offset is appended to its reason.
        ReportWrongFormat(source, e.Reason() + " at byte " + std::to_string(e.Offset()));
    } catch (const std::bad_alloc&) {
        ReportWrongFormat(source, "the document needs more memory than there is");
    } catch (const std::length_error& e) {
        ReportWrongFormat(source, e.what());
    }
    return false;
}

}  // namespace lumetra
