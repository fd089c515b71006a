// The price of showing the progress: downloading a 128 MiB package from nginx on 127.0.0.1 while
// the window's picture is redrawn with the progress (porcentaje, velocidad, barra and the whole
// frame composed, as the window does before presenting it), against the same download with
// nobody watching. Repetitions of both interleaved; the ratio of medians is printed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

#include "bench/BenchRatios.h"
#include "platform/os/TempFolder.h"
#include "testing/TestNginx.h"
#include "updater/Form1Frame.h"
#include "updater/Packages.h"

namespace updater {
namespace {

constexpr size_t kPackageBytes = size_t{128} << 20;

// The window without a screen: every progress is drawn into the frame.
class FrameProgress final : public ProgressDisplay {
 public:
  void SetProgress(int32_t percent, int64_t kilobytes_per_second) override {
    frame.SetProgress(percent, kilobytes_per_second);
    benchmark::DoNotOptimize(frame.Compose().Pixels.data());
    ++redraws;
  }
  Form1Frame frame;
  int redraws = 0;
};

struct World {
  platform::TempFolder www;
  platform::TestNginx nginx{www.path()};
  World() {
    std::ofstream(www.path() / "paquete.bin", std::ios::binary) << std::string(kPackageBytes, 'v');
  }
};

World& Shared() {
  static World w;
  return w;
}

void Download(benchmark::State& state, bool watched) {
  World& w = Shared();
  platform::TempFolder prog;
  std::filesystem::create_directory(prog.path() / "TMP");
  EstadoActualizacion run;
  run.CantidadActualizaciones = 1;
  run.Actualizaciones(1).URL = "http://" + w.nginx.Host() + "/paquete.bin";
  run.Actualizaciones(1).Archivo = "paquete.bin";
  RecordingStatusDisplay estado;
  FrameProgress progress;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    DescargarActualizaciones(run, prog.path(), {}, estado, {}, watched ? &progress : nullptr);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["redraws"] = progress.redraws;
}

}  // namespace
}  // namespace updater

int main(int argc, char** argv) {
  for (bool watched : {true, false}) {
    benchmark::RegisterBenchmark(watched ? "con_progreso/128MiB" : "sin_progreso/128MiB",
                                 [watched](benchmark::State& s) { updater::Download(s, watched); })
        ->Iterations(1)
        ->Repetitions(9)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return platform::bench::RunInterleaved(argc, argv, [](const platform::bench::RatioReporter& r) {
    r.PrintRatios("con_progreso", "sin_progreso");
  });
}
