// Running the built program on Windows (and under wine): CreateProcessW with
// files as its standard streams. Console texts come back as a Windows user
// sees them redirected, in the OEM code page with CR LF.
#include <windows.h>

#include <string>

#include "console_text.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

std::wstring widen(const std::string& text, UINT codePage) {
  int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

/// One argument quoted for CommandLineToArgvW.
std::wstring quoted(const std::wstring& argument) {
  std::wstring result = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    result.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    result.push_back(c);
  }
  result.append(2 * backslashes, L'\\');
  return result + L"\"";
}

HANDLE inheritable(const fs::path& path, bool write) {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &attributes, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProgramResult runProgram(const std::string& program, const ProgramRun& run) {
  fs::path capture = scratchFolder("run");
  writeFileBytes(capture / "stdin", inConsoleEncoding(run.standardInput));
  HANDLE in = inheritable(capture / "stdin", false);
  HANDLE out = inheritable(capture / "stdout", true);
  HANDLE err = inheritable(capture / "stderr", true);

  std::wstring commandLine = quoted(widen(program, CP_UTF8));
  for (const std::string& argument : run.arguments) {
    commandLine += L" " + quoted(widen(argument, CP_UTF8));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  ProgramResult result;
  // Under wine on a loaded machine starting a process now and then fails for
  // a moment: tried again a few times, and the cause kept for the test's
  // message when it never starts.
  bool started = false;
  DWORD startError = 0;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt > 0) {
      Sleep(200);
    }
    started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             run.workDir.c_str(), &startup, &process) != 0;
    startError = started ? 0 : GetLastError();
  }
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    result.status = static_cast<int>(exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  result.standardOutput = readFileBytes(capture / "stdout");
  result.standardError = readFileBytes(capture / "stderr");
  if (!started) {
    result.standardError +=
        "the program did not start: CreateProcessW error " + std::to_string(startError) + "\n";
  }
  fs::remove_all(capture);
  return result;
}
