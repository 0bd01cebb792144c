/*
 * Implements the platform seam with the Win32 loader: opening a module, looking up its exports,
 * naming the running executable and giving the bundle's folder and extension. A SharedLibrary owns
 * one loader reference, taken in open and given back in the destructor, so addresses from symbol
 * must not be used after it is destroyed.
 */
#include "platform.h"

#include <windows.h>

#include <system_error>

namespace VstHost {
namespace {

// Call it directly after the failing call, since any other system call may overwrite the thread's
// last error.
std::string lastErrorText()
{
  DWORD code = GetLastError();
  char* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in text, hence the
  // cast. IGNORE_INSERTS leaves placeholders such as %1 alone, as there are no arguments for them.
  DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length ? std::string(text, length) : "error " + std::to_string(code);
  // On failure text is still null, which LocalFree accepts.
  LocalFree(text);
  // System messages end in a full stop and a line break, which would break up the sentence the
  // caller builds.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message;
}

} // namespace

std::unique_ptr<SharedLibrary> SharedLibrary::open(const std::filesystem::path& path, std::string& error)
{
  // The module's own folder is searched first for its dependencies, as hosts load plug-ins;
  // that search needs an absolute path.
  std::error_code failed;
  auto absolute = std::filesystem::absolute(path, failed);
  // If no absolute path can be formed, the path is tried as given.
  HMODULE handle = LoadLibraryExW((failed ? path : absolute).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!handle) {
    error = lastErrorText();
    return nullptr;
  }
  return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle));
}

SharedLibrary::~SharedLibrary() { FreeLibrary(static_cast<HMODULE>(handle)); }

void* SharedLibrary::symbol(const char* name) const
{
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

std::filesystem::path executablePath()
{
  wchar_t file[MAX_PATH];
  // A null module handle stands for the running executable.
  DWORD length = GetModuleFileNameW(nullptr, file, MAX_PATH);
  // MAX_PATH means the name was cut short.
  if (length == 0 || length >= MAX_PATH) return {};
  return std::filesystem::path(file, file + length);
}

const char* bundleArchitectureFolder()
{
#if defined(__x86_64__)
  return "x86_64-win";
#elif defined(__aarch64__)
  return "arm64-win";
#elif defined(__i386__)
  return "x86-win";
#else
#error "No VST 3 bundle folder known for this architecture"
#endif
}

// The binary has the same extension as its bundle folder: name.vst3/Contents/x86_64-win/name.vst3.
const char* bundleBinaryExtension() { return ".vst3"; }

} // namespace VstHost
