// A started program on Windows: CreateProcessW with a command line quoted as the C runtime
// takes it apart, its pipes or its output file the only handles it inherits on purpose, in a
// job that kills it when the test process goes (the POSIX start has its process group).
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <sstream>

#include "support/child_process.h"
#include "support/wide_text_windows.h"

namespace zerlith::testing {

namespace {

using Clock = std::chrono::steady_clock;

// The exit code kill() ends a program with: 128 + SIGKILL, as a POSIX shell reports a kill.
constexpr UINT kKilledExitCode = 137;

// One argument as CommandLineToArgvW and the C runtime read it back.
std::wstring quoted(const std::wstring& argument) {
    // An argument with no space, tab, newline, vertical tab or quote goes as it is; an empty one
    // must be quoted, else it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    // Backslashes are counted rather than copied, because what they mean depends on what follows:
    // before a quote each is doubled and the quote escaped, so a\"b becomes "a\\\"b"; elsewhere
    // they stay as they are.
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// Orders names regardless of case, so the map below keeps a single entry for Path and PATH.
struct CaseBlind {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](wchar_t x, wchar_t y) { return std::towupper(x) < std::towupper(y); });
    }
};

// The environment block, or an empty one for the test's own.
std::wstring environment_block(const ChildProcess::Options& options) {
    // With no entries to add and the test's own environment wanted, the empty result makes the
    // caller pass nullptr, so the child inherits the test's environment directly.
    if (options.environment.empty() && !options.environment_alone)
        return {};
    std::map<std::wstring, std::wstring, CaseBlind> by_name;
    const auto add = [&](const std::wstring& entry) {
        // Names may begin with "=" (the current directory of each drive).
        const std::size_t equals = entry.find(L'=', 1);
        if (equals != std::wstring::npos)
            by_name[entry.substr(0, equals)] = entry.substr(equals + 1);
    };
    // The test's own entries go in first, so an entry in options.environment with the same name
    // replaces them.
    if (!options.environment_alone) {
        wchar_t* own = GetEnvironmentStringsW();
        // The block is a run of NUL-ended strings, ended by an empty one.
        for (const wchar_t* entry = own; entry != nullptr && *entry != L'\0';
             entry += std::wcslen(entry) + 1)
            add(entry);
        FreeEnvironmentStringsW(own);
    }
    for (const std::string& entry : options.environment)
        add(wide(entry));
    std::wstring block;
    for (const auto& [name, value] : by_name)
        block += name + L"=" + value + L'\0';
    // The extra NUL ends the block. With environment_alone and no entries the result is a single
    // NUL, not empty, so the child gets an empty environment rather than the test's.
    return block + L'\0';
}

// The handle is inheritable so the child receives it as a standard handle; sharing reading and
// writing lets the test read the file while the child writes it.
HANDLE inheritable_file(const std::string& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(call_path(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Takes both nullptr and INVALID_HANDLE_VALUE as no handle, since the pipe and file calls give
// different ones, and resets to nullptr so a second call does nothing.
void close_if_open(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    handle = nullptr;
}

}  // namespace

struct ChildProcess::Platform {
    PROCESS_INFORMATION process{};
    HANDLE job = nullptr;
    HANDLE input = nullptr;
    HANDLE output = nullptr;

    // The job is closed last: with kill-on-close set, closing it ends a child still running.
    ~Platform() {
        for (HANDLE* handle : {&input, &output, &process.hThread, &process.hProcess, &job})
            close_if_open(*handle);
    }
};

// Killed is judged from the exit code alone, so a program that exits with 137 itself also counts.
bool ExitStatus::killed() const {
    return exited && code == static_cast<int>(kKilledExitCode);
}

std::string ExitStatus::describe() const {
    std::ostringstream text;
    // The code is printed unsigned so large Windows codes, negative as int, show as Windows gives
    // them.
    text << "exit code " << static_cast<unsigned>(code) << (killed() ? " (killed)" : "");
    return text.str();
}

const char* null_device() {
    return "NUL";
}

ChildProcess::ChildProcess(Options options)
    : options_(std::move(options)), platform_(std::make_unique<Platform>()) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE child_input = nullptr;
    HANDLE child_output = nullptr;
    HANDLE child_error = nullptr;
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (options_.output_file.empty()) {
        // A failure here returns with no process, so started() is false.
        if (!CreatePipe(&child_input, &platform_->input, &inherited, 0) ||
            !CreatePipe(&platform_->output, &child_output, &inherited, 0))
            return;
        // With inheritance on, the child would otherwise get the parent's ends too, and the output
        // pipe would never report its end while the child still held its write end.
        SetHandleInformation(platform_->input, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(platform_->output, HANDLE_FLAG_INHERIT, 0);
        if (!options_.error_file.empty())
            child_error = inheritable_file(options_.error_file, GENERIC_WRITE, CREATE_ALWAYS);
        // Without an error file the child writes its errors to the test's own error stream.
        startup.hStdError = child_error != nullptr ? child_error : GetStdHandle(STD_ERROR_HANDLE);
    } else {
        // With an output file, input is the null device so reads end at once, and output and
        // errors both append to that file.
        child_input = inheritable_file(null_device(), GENERIC_READ, OPEN_EXISTING);
        child_output = inheritable_file(options_.output_file, FILE_APPEND_DATA, OPEN_ALWAYS);
        startup.hStdError = child_output;
    }
    startup.hStdInput = child_input;
    startup.hStdOutput = child_output;

    std::wstring command_line = L"\"" + wide(options_.program) + L"\"";
    for (const std::string& argument : options_.arguments)
        command_line += L" " + quoted(wide(argument));
    std::wstring environment = environment_block(options_);
    const std::wstring folder = wide(options_.working_directory);
    // Handles must be inherited for the standard handles to reach the child; it starts suspended
    // so it can be put in the job before it runs; the block is wide, hence the Unicode flag.
    const bool created = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                                        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT,
                                        environment.empty() ? nullptr : environment.data(),
                                        folder.empty() ? nullptr : folder.c_str(), &startup,
                                        &platform_->process) != 0;
    // The child's ends are closed here whether or not it started: it holds its own copies, and the
    // parent keeping the output write end would keep ReadFile from ever seeing the end.
    close_if_open(child_input);
    close_if_open(child_output);
    close_if_open(child_error);
    if (!created) {
        platform_->process = {};
        return;
    }
    // Killed with the job when the test process ends, however it ends; where a job cannot
    // be had, the object still kills it when it goes.
    platform_->job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    // On any failure the job is dropped; the process is not in it then, so closing it leaves the
    // child running.
    if (platform_->job == nullptr ||
        !SetInformationJobObject(platform_->job, JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits) ||
        !AssignProcessToJobObject(platform_->job, platform_->process.hProcess))
        close_if_open(platform_->job);
    // The thread is resumed only now, so no code of the child runs before the job is set up.
    ResumeThread(platform_->process.hThread);
}

ChildProcess::~ChildProcess() {
    end();
}

bool ChildProcess::started() const {
    return platform_->process.hProcess != nullptr;
}

int ChildProcess::pid() const {
    return static_cast<int>(platform_->process.dwProcessId);
}

// Fails when the input is closed or there is no pipe (output-file mode); a short write counts as
// failure.
bool ChildProcess::write_line(const std::string& line) {
    const std::string bytes = line + "\n";
    DWORD written = 0;
    return platform_->input != nullptr &&
           WriteFile(platform_->input, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) &&
           written == bytes.size();
}

void ChildProcess::close_input() {
    close_if_open(platform_->input);
}

ChildProcess::Read ChildProcess::read_some(std::optional<Clock::time_point> deadline) {
    // No pipe, as in output-file mode or after failed pipes, reads as ended.
    if (platform_->output == nullptr)
        return Read::ended;
    char chunk[4096];
    DWORD got = 0;
    // An anonymous pipe cannot be waited on: with a deadline, it is looked into until
    // something has come.
    while (deadline) {
        DWORD available = 0;
        // A failed peek is taken as the end of the output.
        if (!PeekNamedPipe(platform_->output, nullptr, 0, nullptr, &available, nullptr))
            return Read::ended;
        if (available > 0)
            break;
        if (Clock::now() >= *deadline)
            return Read::nothing_in_time;
        Sleep(2);
    }
    // Without a deadline ReadFile blocks until bytes come or the pipe ends; zero bytes means
    // ended.
    if (!ReadFile(platform_->output, chunk, sizeof chunk, &got, nullptr) || got == 0)
        return Read::ended;
    buffered_.append(chunk, got);
    return Read::some;
}

bool ChildProcess::kill() {
    // Once status_ is recorded the process is gone and there is nothing to kill; the exit code 137
    // is what killed() looks for.
    return started() && !status_ &&
           TerminateProcess(platform_->process.hProcess, kKilledExitCode) != 0;
}

// Only the thread the process started with is suspended; any other threads of the child keep
// running.
bool ChildProcess::stop() {
    if (!started() || status_ ||
        SuspendThread(platform_->process.hThread) == static_cast<DWORD>(-1))
        return false;
    // The suspension takes effect once the thread's context can be read.
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(platform_->process.hThread, &context);
    // A process that has already exited cannot be stopped; the zero wait also records its status.
    if (wait_for_exit(std::chrono::milliseconds(0)))
        return false;
    return true;
}

bool ChildProcess::resume() {
    // Each stop must be matched by one resume, as the thread's suspend count goes up and down by
    // one.
    return started() && !status_ &&
           ResumeThread(platform_->process.hThread) != static_cast<DWORD>(-1);
}

std::optional<ExitStatus> ChildProcess::wait_for_exit(std::chrono::milliseconds at_most) {
    if (status_ || !started())
        return status_;
    // A negative wait becomes 0, a bare check; a huge one stays below INFINITE, so the wait always
    // ends; one minute gives 60000.
    const auto milliseconds = std::clamp<long long>(at_most.count(), 0, INFINITE - 1);
    if (WaitForSingleObject(platform_->process.hProcess, static_cast<DWORD>(milliseconds)) !=
        WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(platform_->process.hProcess, &code);
    // The status is kept, so later calls return it without waiting again.
    status_ = ExitStatus{true, static_cast<int>(code)};
    return status_;
}

}  // namespace zerlith::testing
