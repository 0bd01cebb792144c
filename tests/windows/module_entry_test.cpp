// The Windows entry point, watched through a probe module that holds nothing else. Each test
// loads a fresh copy from a folder whose name has a space and a non-ASCII letter, as a user's
// plug-in folder may.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path programDirectory()
{
  wchar_t file[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, file, MAX_PATH);
  return fs::path(std::wstring(file, length)).parent_path();
}

class LoadedProbe : public testing::Test {
protected:
  void SetUp() override
  {
    folder = fs::temp_directory_path() / L"entry probe \u00e9\u00df";
    fs::remove_all(folder);
    fs::create_directories(folder);
    file = folder / L"Probe.vst3";
    fs::copy_file(programDirectory() / L"entry_probe.dll", file);
    module = LoadLibraryW(file.c_str());
    ASSERT_NE(module, nullptr) << "cannot load " << file.string();
  }

  void TearDown() override
  {
    if (module)
      FreeLibrary(module);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  template <class Function> Function function(const char* name)
  {
    auto address = GetProcAddress(module, name);
    EXPECT_NE(address, nullptr) << name << " is not exported";
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
  }

  fs::path folder;
  fs::path file;
  HMODULE module = nullptr;
};

TEST_F(LoadedProbe, RecordsTheInstanceHandleItWasLoadedWith)
{
  EXPECT_EQ(function<HINSTANCE (*)()>("probeInstance")(), module);
  EXPECT_EQ(function<void* (*)()>("probeModuleHandle")(), static_cast<void*>(module));
}

TEST_F(LoadedProbe, RecordsItsOwnFolderUpToAndIncludingTheLastBackslash)
{
  std::wstring expected = folder.wstring() + L"\\";
  EXPECT_EQ(std::wstring(function<const wchar_t* (*)()>("probePath")()), expected);
}

TEST_F(LoadedProbe, InitDllAndExitDllRunTheModuleHooksOnceEach)
{
  auto initDll = function<bool (*)()>("InitDll");
  auto exitDll = function<bool (*)()>("ExitDll");
  auto inits = function<int (*)()>("probeInitCount");
  auto deinits = function<int (*)()>("probeDeinitCount");
  // Loading alone runs no hook: the host decides when the module starts.
  EXPECT_EQ(inits(), 0);
  EXPECT_TRUE(initDll());
  EXPECT_EQ(inits(), 1);
  EXPECT_EQ(deinits(), 0);
  EXPECT_TRUE(exitDll());
  EXPECT_EQ(deinits(), 1);
}

} // namespace
