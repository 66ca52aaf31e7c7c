#pragma once
// Runs a program as a user runs it from a terminal or a script and gives back its exit status
// and what it wrote, on every system the tests build for: posix_spawn on POSIX, CreateProcessW
// on Windows. The arguments go to the program as they are (no shell: spaces and quotes in
// paths need no care). Its input is the null device, so a program that reads never waits;
// its output and errors come through pipes, read while it runs. The child inherits the
// environment: change it around the call with ScopedEnv (support/TempDir.h).
//
// The pipes are read without waiting on them: a process the program starts may keep them
// open after the program ended (under wine, the desktop process a program's first window
// starts holds its standard handles for as long as the prefix runs), so what is there when
// the program has ended is all that is read.
//
// A program that has not ended within the limit (a message box nobody answers, a loop) is
// ended, and the run says so, so that a test fails instead of hanging.

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace lumetra::test {

// What a program's file name ends with on this system ("lumetra" + kProgramSuffix).
#ifdef _WIN32
inline constexpr const char* kProgramSuffix = ".exe";
#else
inline constexpr const char* kProgramSuffix = "";
#endif

struct ProgramRun {
    int status = -1;  // the exit status; -1 when the program did not end by itself
    std::string out, err;
    bool timedOut = false;  // ended by the limit
    bool started = true;    // false when the program could not be started (err says why)
};

#ifdef _WIN32

namespace detail {

inline std::wstring WidenUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// One argument as the C runtime's command-line parsing reads it back: quoted when it has
// blanks or quotes (or is empty), backslashes doubled only before a quote.
inline void AppendArgument(std::wstring& line, const std::wstring& arg) {
    if (!line.empty()) line += L' ';
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < arg.size() && arg[i] == L'\\') {
            ++backslashes;
            ++i;
        }
        if (i == arg.size()) {
            line.append(2 * backslashes, L'\\');  // the closing quote stays a quote
            break;
        }
        if (arg[i] == L'"') {
            line.append(2 * backslashes + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        line += arg[i];
    }
    line += L'"';
}

// A program's text output as a text-mode reader sees it: "\r\n" is a line end.
inline std::string TextLines(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text += bytes[i];
    }
    return text;
}

// Reads what is waiting in the pipe, without waiting for more.
inline void ReadAvailable(HANDLE pipe, std::string* into) {
    char buffer[4096];
    for (;;) {
        ::DWORD waiting = 0, got = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) return;
        const ::DWORD want = waiting < sizeof buffer ? waiting : static_cast<::DWORD>(sizeof buffer);
        if (!ReadFile(pipe, buffer, want, &got, nullptr) || got == 0) return;
        into->append(buffer, got);
    }
}

}  // namespace detail

inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             std::chrono::milliseconds limit = std::chrono::seconds(120)) {
    ProgramRun run;
    std::wstring application = detail::WidenUtf8(program);
    for (wchar_t& c : application) {
        if (c == L'/') c = L'\\';
    }
    std::wstring line;
    detail::AppendArgument(line, application);
    for (const std::string& arg : args) detail::AppendArgument(line, detail::WidenUtf8(arg));

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0) || !CreatePipe(&errRead, &errWrite, &inherit, 0)) {
        run.started = false;
        run.err = "cannot make pipes for " + program;
        return run;
    }
    // Only the child's ends are inherited: the parent's reading ends must not keep the
    // pipes open in the child.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process{};
    const ::BOOL made = CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE,
                                     CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    const ::DWORD startError = GetLastError();
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (!made) {
        CloseHandle(outRead);
        CloseHandle(errRead);
        run.started = false;
        run.err = "cannot start " + program + " (error " + std::to_string(startError) + ")";
        return run;
    }
    CloseHandle(process.hThread);
    std::string out, err;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        detail::ReadAvailable(outRead, &out);
        detail::ReadAvailable(errRead, &err);
        if (WaitForSingleObject(process.hProcess, 5) == WAIT_OBJECT_0) break;
        if (std::chrono::steady_clock::now() >= end) {
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
            run.timedOut = true;
            break;
        }
    }
    // What it wrote before it ended.
    detail::ReadAvailable(outRead, &out);
    detail::ReadAvailable(errRead, &err);
    ::DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(outRead);
    CloseHandle(errRead);
    run.status = run.timedOut ? -1 : static_cast<int>(code);
    run.out = detail::TextLines(out);
    run.err = detail::TextLines(err);
    return run;
}

#else  // POSIX

namespace detail {

// Reads what is waiting in the pipe (its reading end does not block), without waiting for
// more; false once every writer has closed it. A negative fd is a pipe already closed.
inline bool ReadAvailable(int fd, std::string* into) {
    if (fd < 0) return false;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into->append(buffer, static_cast<size_t>(got));
        } else if (got == 0) {
            return false;
        } else if (errno != EINTR) {
            return true;  // nothing more for now
        }
    }
}

}  // namespace detail

inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             std::chrono::milliseconds limit = std::chrono::seconds(120)) {
    ProgramRun run;
    int outPipe[2], errPipe[2];
    // Close-on-exec: the child gets only the ends dup2 gives it as 1 and 2.
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        run.started = false;
        run.err = "cannot make pipes for " + program;
        return run;
    }
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        run.started = false;
        run.err = "cannot make pipes for " + program;
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        run.started = false;
        run.err = "cannot start " + program + " (error " + std::to_string(spawned) + ")";
        return run;
    }
    fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
    fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    bool reaped = false;
    // A pipe the program closed is left out of the poll (it would report at once, every time).
    pollfd fds[] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    for (;;) {
        poll(fds, 2, 5);
        if (!detail::ReadAvailable(fds[0].fd, &run.out)) fds[0].fd = -1;
        if (!detail::ReadAvailable(fds[1].fd, &run.err)) fds[1].fd = -1;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            reaped = true;
            break;
        }
        if (done < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            reaped = waitpid(pid, &status, 0) == pid;
            run.timedOut = true;
            break;
        }
    }
    // What it wrote before it ended.
    detail::ReadAvailable(fds[0].fd, &run.out);
    detail::ReadAvailable(fds[1].fd, &run.err);
    close(outPipe[0]);
    close(errPipe[0]);
    run.status = reaped && !run.timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

#endif

}  // namespace lumetra::test
