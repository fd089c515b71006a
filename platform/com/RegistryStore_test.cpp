/*
 * Runs the registry store against real files in temporary folders and checks the bytes left on
 * disk. The updates cover a first write, a file that does not parse, edits without effect and
 * several threads at once. The path test changes environment variables of the whole process and
 * relies on ScopedEnv to put them back.
 */
#include "platform/com/RegistryStore.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/os/AtomicFile.h"
#include "platform/os/TempFolder.h"

namespace {

using platform::RegistryFile;
using platform::RegistryStatus;

// A failed read is recorded as a test failure, and the caller's comparison still runs.
std::string Slurp(const std::filesystem::path& p) {
  std::string text;
  EXPECT_TRUE(platform::ReadWholeFile(p, text));
  return text;
}

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied before the change, because setenv or unsetenv may invalidate the pointer that getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // An empty old_ means the variable was not set, so it is removed again and not left as an
    // empty string.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // The pointer is kept, not the text, so the name must outlive the object; the tests pass
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(RegistryStore, UpdateCreatesTheFolderAndWritesTheFile) {
  platform::TempFolder temp;
  // The folder "nueva" does not exist yet, so the update has to create it before it can open the
  // lock file there.
  const auto file = temp.path() / "nueva" / "registry.reg";
  auto result = platform::UpdateRegistry(file, [](RegistryFile& reg) {
    return reg.SetValue("HKEY_CLASSES_ROOT\\Orvane3.DLL", "AppID", "{X}");
  });
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(Slurp(file), "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\Orvane3.DLL]\n"
                         "\"AppID\"=\"{X}\"\n");
  // The lock file stays after the update: FileLock closes it and does not delete it.
  EXPECT_TRUE(std::filesystem::exists(temp.path() / "nueva" / "registry.reg.lock"));

  RegistryFile read;
  ASSERT_TRUE(platform::ReadRegistry(file, read).ok());
  EXPECT_EQ(read.GetValue("HKEY_CLASSES_ROOT\\orvane3.dll", "appid"), "{X}");
  // Reading a missing file gives an empty registry.
  ASSERT_TRUE(platform::ReadRegistry(temp.path() / "ninguno.reg", read).ok());
  EXPECT_TRUE(read.keys().empty());
}

TEST(RegistryStore, AnUnparsableFileIsLeftUntouched) {
  platform::TempFolder temp;
  const auto file = temp.path() / "registry.reg";
  // The section header on the third line lacks its ']', so Parse fails there.
  const std::string garbage = "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\A\n\"x\"=\"1\"\n";
  ASSERT_TRUE(platform::ReplaceFileAtomically(file, garbage));
  bool called = false;
  auto result = platform::UpdateRegistry(file, [&](RegistryFile& reg) {
    called = true;
    return reg.SetValue("HKEY_CLASSES_ROOT\\B", "", "b");
  });
  EXPECT_EQ(result.status, RegistryStatus::kUnparsable);
  EXPECT_NE(result.message.find("registry.reg"), std::string::npos);
  // The parse error must end the update before the edit runs; an edit of the emptied registry
  // could otherwise be written over the user's file.
  EXPECT_FALSE(called);
  EXPECT_EQ(Slurp(file), garbage);
}

TEST(RegistryStore, AnEditThatChangesNothingOrGivesUpWritesNothing) {
  platform::TempFolder temp;
  const auto file = temp.path() / "registry.reg";
  // Equivalent but not in our own spelling: only a real change rewrites it.
  const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CLASSES_ROOT\\A]\r\n@=\"a\"\r\n";
  ASSERT_TRUE(platform::ReplaceFileAtomically(file, text));
  // "a" names the existing key A and the value is the same, so both serialized forms match and the
  // CRLF text stays as it was.
  ASSERT_TRUE(platform::UpdateRegistry(file, [](RegistryFile& reg) {
                return reg.SetValue("HKEY_CLASSES_ROOT\\a", "", "a");
              }).ok());
  EXPECT_EQ(Slurp(file), text);
  // This edit does change the registry in memory. Returning false discards that change, and the
  // result is still ok.
  ASSERT_TRUE(platform::UpdateRegistry(file, [](RegistryFile& reg) {
                reg.SetValue("HKEY_CLASSES_ROOT\\B", "", "b");
                return false;
              }).ok());
  EXPECT_EQ(Slurp(file), text);
}

TEST(RegistryStore, ConcurrentUpdatesKeepEachOthersKeys) {
  platform::TempFolder temp;
  const auto file = temp.path() / "registry.reg";
  constexpr int kThreads = 4, kEach = 10;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The lock works between threads too, because each UpdateRegistry call opens the lock file
    // anew and flock belongs to that open file. `t` is captured by value since the loop goes on
    // changing it.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        std::string key = "HKEY_CLASSES_ROOT\\K" + std::to_string(t) + "_" + std::to_string(i);
        EXPECT_TRUE(platform::UpdateRegistry(file, [&](RegistryFile& reg) {
                      return reg.SetValue(key, "", "v");
                    }).ok());
      }
    });
  }
  for (auto& th : threads) th.join();
  RegistryFile reg;
  ASSERT_TRUE(platform::ReadRegistry(file, reg).ok());
  // 4 threads with 10 distinct keys each make 40; two updates that read the same old text would
  // lose one of them.
  EXPECT_EQ(reg.keys().size(), static_cast<size_t>(kThreads * kEach));
}

TEST(RegistryStore, PathComesFromTheEnvironment) {
  struct Case {
    const char* registry;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // The second row shows that an empty ORVANE3_REGISTRY counts as unset, the fourth that a
  // relative XDG_DATA_HOME is passed over. HOME is set in each row, so the lookup in the user
  // database is not reached.
  const Case cases[] = {
      {"/tmp/x/r.reg", "/xdg", "/home/u", "/tmp/x/r.reg"},
      {"", "/xdg", "/home/u", "/xdg/Orvane3/registry.reg"},
      {nullptr, "/xdg", "/home/u", "/xdg/Orvane3/registry.reg"},
      {nullptr, "relativo", "/home/u", "/home/u/.local/share/Orvane3/registry.reg"},
      {nullptr, nullptr, "/home/u", "/home/u/.local/share/Orvane3/registry.reg"},
  };
  for (const Case& c : cases) {
    // A null clears the variable, so the settings of the machine running the test have no
    // influence. The three are restored at the end of each pass.
    ScopedEnv a("ORVANE3_REGISTRY", c.registry), b("XDG_DATA_HOME", c.xdg), h("HOME", c.home);
    EXPECT_EQ(platform::RegistryPath(), c.expected);
  }
}

}  // namespace
