// The window's displays as the update run sees them: every status text is an assignment of
// estado's Caption, shown at once; while the packages download, porcentaje, barra and velocidad
// may show the progress (the window does only with Progreso=1). The window sets them on its
// Caption controls; tests and the terminal mode use other forms.
#pragma once

#include <cstdint>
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

// The download's progress: porcentaje shows `percent` (0 to 100) as "N%", barra is drawn to that
// share of its width, velocidad shows `kilobytes_per_second` as "Velocidad: N kb/s". Returns
// once it is on screen.
class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;
  virtual void SetProgress(int32_t percent, int64_t kilobytes_per_second) = 0;
};

// The texts of porcentaje and velocidad for a progress.
std::string TextoPorcentaje(int32_t percent);
std::string TextoVelocidad(int64_t kilobytes_per_second);

// Keeps every text it is given, for tests.
class RecordingStatusDisplay final : public StatusDisplay {
 public:
  void SetCaption(std::string_view New_Caption) override { captions.emplace_back(New_Caption); }
  std::vector<std::string> captions;
};

}  // namespace updater
