// What the desktop test of the Windows stage looks at from outside the player:
//   window_probe list      one line per player window: class, handle, "shown" or "hidden"
//   window_probe errorbox  waits up to 20 s for the player's message box, prints its title
//                          and text, and presses OK; exit status 1 when none came
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

void List(const wchar_t* className) {
    for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w;
         w = FindWindowExW(nullptr, w, className, nullptr)) {
        std::printf("%ls %p %s\n", className, static_cast<void*>(w), IsWindowVisible(w) ? "shown" : "hidden");
    }
}

int ErrorBox() {
    for (int i = 0; i < 200; ++i) {
        if (HWND box = FindWindowW(L"#32770", L"Lumetra Manager")) {
            wchar_t text[256] = L"";
            GetDlgItemTextW(box, 0xFFFF, text, 256);  // the message box's text control
            std::printf("Lumetra Manager: %ls\n", text);
            std::fflush(stdout);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(100);
    }
    std::printf("no message box\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "list") {
        List(L"KRZManager");
        List(L"KRZManager_prv");
        return 0;
    }
    if (command == "errorbox") return ErrorBox();
    std::fprintf(stderr, "usage: window_probe list|errorbox\n");
    return 2;
}
