// The window's status display `estado`, as the update run sees it: every status text is an
// assignment of its Caption, shown at once. The window sets it on its Caption control; tests and
// the terminal mode use other forms.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace updater {

class StatusDisplay {
 public:
  virtual ~StatusDisplay() = default;

  // Shows `New_Caption` (UTF-8) as the status text; returns once it is on screen.
  virtual void SetCaption(std::string_view New_Caption) = 0;
};

// Keeps every text it is given, for tests.
class RecordingStatusDisplay final : public StatusDisplay {
 public:
  void SetCaption(std::string_view New_Caption) override { captions.emplace_back(New_Caption); }
  std::vector<std::string> captions;
};

}  // namespace updater
