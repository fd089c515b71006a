// The edits that a server's registration makes to a registry of classes: the `.reg` file store
// (RegistryFile) and, on Windows, the system registry implement it. Paths are
// "HKEY_CLASSES_ROOT\\path"; `name` empty is the default value.
#pragma once

#include <string_view>

namespace platform {

class RegistryEditor {
 public:
  virtual ~RegistryEditor() = default;

  // Creates the key and every missing ancestor. False when it cannot be created.
  virtual bool CreateKey(std::string_view path) = 0;
  // Removes the key and every key below it. Whether anything was removed.
  virtual bool DeleteKeyTree(std::string_view path) = 0;
  // Removes the key with everything below it and creates it again, empty. False on failure.
  virtual bool RecreateKey(std::string_view path) = 0;
  // Sets a string value (UTF-8), creating the key when needed. False on failure.
  virtual bool SetValue(std::string_view key, std::string_view name, std::string_view data) = 0;
};

}  // namespace platform
