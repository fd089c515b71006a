// The whole update run: the built Updater (terminal mode, answering No) in a program folder of
// its own, served by nginx on 127.0.0.1, against a script of standard tools doing the same update
// (curl for the list and for each package, `vdr patch` for each resource, bsdtar for each zip,
// sed for the version). Process against process, each timed from start to exit; repetitions of
// all cases interleaved at random; before each run the installation is put back as it was
// (untimed) and the dirty pages of the file system are written back.
//
// Cases: a release of 50 packages (46 resources of 64 KiB to 4 MiB into the three archives and 4
// zips of 100 files); one zip of 10,000 files of 4 KiB over an installation that holds them; and
// a run with nothing to update against `curl -s` of the same list (the price of starting up; a
// few milliseconds a run, so it is repeated often enough for its median to stand above the noise
// of a shared machine).
// UpdaterMemoria: the peak memory of the run that installs one zip of 100 tiny files, and of one
// of 200,000: what the installation keeps per file.
//
// With the Windows build (UPDATER_WINDOWS_PROGRAMA, the path of its Updater.exe) and a Wine prefix
// (WINEPREFIX), the same cases run Updater.exe under Wine too, each in an installation of its own:
// the ratio Updater.exe / Updater is what the Windows forms (WinHTTP, the wide file API, zips on
// zlib's inflate) plus Wine cost against the Linux forms on the same files. Beside it, under the
// same Wine, the least Windows program that makes the same requests and writes (minimo, the
// build's ActualizacionMinima.exe) and one that does nothing (vacio, ProgramaVacio.exe): the ratio
// Updater.exe / minimo is what is ours rather than Wine's, vacio the price of a process.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/BenchRatios.h"
#include "platform/os/TempFolder.h"
#include "testing/TestNginx.h"
#include "bench/BenchZip.h"
#include "testing/UpdaterProcess.h"
#include "testing/ArchivoDePrueba.h"

namespace updater {
namespace {

namespace fs = std::filesystem;
using platform::bench::Content;
using platform::TempFolder;
using platform::TestNginx;

constexpr int kInstalled = 1;
constexpr int kResourcesInArchive = 200;
constexpr int32_t kResourceSize = 16 << 10;

// The same update with standard tools. $1 the program folder, $2 the vdr program.
constexpr const char* kScript = R"(#!/bin/sh
set -eu
cd "$1"
host=$(sed -n 's/^Host=//p' Updater.ini | tr -d '\r')
installed=$(sed -n 's/^version=[[:space:]]*//p' Configs.ini | tr -d '\r')
curl -sf "http://$host/updater.txt" | tr '#' '\n' | paste - - > TMP/lista
newest=$installed
while read -r version url; do
  [ "$version" -gt "$installed" ] || continue
  curl -sf -o "TMP/${url##*/}" "$url"
  newest=$version
done < TMP/lista
while read -r version url; do
  [ "$version" -gt "$installed" ] || continue
  name=${url##*/}
  case "$name" in
    *.bmp) "$2" patch Graficos/Graficos.VDR "${name%.*}" "TMP/$name" >/dev/null ;;
    *.jpg) "$2" patch Graficos/Interface.VDR "${name%.*}" "TMP/$name" >/dev/null ;;
    *.map) "$2" patch Mapas/Mapas.VDR "${name%.*}" "TMP/$name" >/dev/null ;;
    *.zip) bsdtar -xf "TMP/$name" -C . ;;
  esac
  rm "TMP/$name"
done < TMP/lista
rm TMP/lista
sed -i "s/^version=.*/version=$newest\r/" Configs.ini
)";

std::string Archive() {
  std::string data = Content(static_cast<size_t>(kResourcesInArchive) * kResourceSize, 7);
  std::string index = prueba::BytesIndice({{0, 0}});
  for (int i = 0; i < kResourcesInArchive; ++i) index += prueba::Le32(7 + i * kResourceSize) + prueba::Le32(kResourceSize);
  return prueba::BytesCabecera(kResourcesInArchive, 7 + static_cast<int32_t>(data.size())) + data + index;
}

// Updater.exe of the Windows build, or null when there is none to run (no build, no Wine prefix).
const char* WindowsProgram() {
  const char* exe = std::getenv("UPDATER_WINDOWS_PROGRAMA");
  if (exe == nullptr || *exe == '\0' || std::getenv("WINEPREFIX") == nullptr) return nullptr;
  return exe;
}

// A program of the Windows build beside its Updater.exe.
fs::path WindowsBuildProgram(const char* name) {
  return fs::path(WindowsProgram()).parent_path().parent_path() / "bench" / name;
}

// One release on its own server, and the installations it updates (one per tool, so that each
// replaces what it wrote itself).
struct Release {
  TempFolder www;
  std::unique_ptr<TestNginx> nginx;
  std::string list;

  void Serve() { nginx = std::make_unique<TestNginx>(www.path()); }
  std::string Url(const std::string& name) const { return "http://" + nginx->Host() + "/p/" + name; }
  // Publishes the next package, one version above the one before, and the list with it.
  void Publish(const std::string& name, const std::string& bytes) {
    prueba::Escribir(www.path() / "p" / name, bytes);
    list += (list.empty() ? "" : "#") + std::to_string(kInstalled + ++published) + "#" + Url(name);
    prueba::Escribir(www.path() / "updater.txt", list);
  }
  int published = 0;
};

struct Installation {
  TempFolder folder;
  std::string archive;
  int version = kInstalled;
  bool warmed = false;

  Installation(const Release& release, const std::string& archive_bytes, int installed)
      : archive(archive_bytes), version(installed) {
    const fs::path p = folder.path();
    prueba::InstalarPrograma(UPDATER_PROGRAMA, p);
    if (const char* exe = WindowsProgram()) {
      fs::copy_file(exe, p / "Updater.exe");
      fs::copy_file(WindowsBuildProgram("ActualizacionMinima.exe"), p / "ActualizacionMinima.exe");
      fs::copy_file(WindowsBuildProgram("ProgramaVacio.exe"), p / "ProgramaVacio.exe");
    }
    prueba::Escribir(p / "Updater.ini", "[Updater]\r\nHost=" + release.nginx->Host() + "\r\n");
    prueba::Escribir(p / "Valdoria.exe", "#!/bin/sh\n");
    ::chmod((p / "Valdoria.exe").c_str(), 0755);
    fs::create_directories(p / "TMP");
    Reset();
  }

  // Back to the state before the update: the version, and the archives the update patches.
  void Reset() const {
    const fs::path p = folder.path();
    prueba::Escribir(p / "Configs.ini", "[INIT]\r\nversion=" + std::to_string(version) + "\r\n");
    for (const char* a : {"Graficos/Graficos.VDR", "Graficos/Interface.VDR", "Mapas/Mapas.VDR"}) {
      prueba::Escribir(p / a, archive);
    }
  }
};

struct World {
  TempFolder scratch;
  Release packages50, zip10000, zip100_tiny, zip200000_tiny;
  std::map<std::string, std::unique_ptr<Installation>> installations;
  fs::path script = scratch.path() / "herramientas.sh";

  World() {
    packages50.Serve();
    zip10000.Serve();
    zip100_tiny.Serve();
    zip200000_tiny.Serve();
    const char* kinds[] = {"bmp", "jpg", "map"};
    for (int i = 0; i < 46; ++i) {
      const size_t size = size_t{64} << 10 << (i % 7);  // 64 KiB to 4 MiB
      packages50.Publish(std::to_string(1 + i * 3 % 190) + "." + kinds[i % 3], Content(size, i));
      if (i % 12 == 11) {
        const fs::path zip = scratch.path() / "z.zip";
        platform::bench::MakeZip(zip, 100, 32 << 10, [i](int f) {
          return "Zip" + std::to_string(i) + "/f" + std::to_string(f) + ".bmp";
        });
        packages50.Publish("zip" + std::to_string(i) + ".zip", prueba::Leer(zip));
      }
    }

    const fs::path zip = scratch.path() / "grande.zip";
    platform::bench::MakeZip(zip, 10000, 4 << 10, [](int f) {
      return "Graficos/Sub" + std::to_string(f % 16) + "/" + std::to_string(f) + ".bmp";
    });
    zip10000.Publish("archivos.zip", prueba::Leer(zip));
    for (auto [release, files] : {std::pair{&zip100_tiny, 100}, std::pair{&zip200000_tiny, 200000}}) {
      platform::bench::MakeZip(zip, files, 64, [](int f) {
        return "Graficos/Sub" + std::to_string(f % 16) + "/" + std::to_string(f) + ".bmp";
      });
      release->Publish("diminutos.zip", prueba::Leer(zip));
    }

    std::ofstream(script) << kScript;
    ::chmod(script.c_str(), 0755);
  }
};

World& TheWorld() {
  static World world;
  return world;
}

enum class Tool { Updater, UpdaterExe, Script, CurlList, Minimo, MinimoVolcando, Vacio };

void Run(benchmark::State& state, const std::string& key, Tool tool, Release World::*release, int installed) {
  World& w = TheWorld();
  const Release& r = w.*release;
  auto& installation = w.installations[key];
  if (!installation) installation = std::make_unique<Installation>(r, Archive(), installed);
  const fs::path p = installation->folder.path();
  std::vector<std::string> argv;
  switch (tool) {
    case Tool::Updater: argv = {(p / "Updater").string()}; break;
    case Tool::UpdaterExe: argv = {"wine", (p / "Updater.exe").string()}; break;
    case Tool::Script: argv = {w.script.string(), p.string(), VDR_PROGRAMA}; break;
    case Tool::Minimo: argv = {"wine", (p / "ActualizacionMinima.exe").string()}; break;
    case Tool::MinimoVolcando: argv = {"wine", (p / "ActualizacionMinima.exe").string(), "/volcar"}; break;
    case Tool::Vacio: argv = {"wine", (p / "ProgramaVacio.exe").string()}; break;
    case Tool::CurlList: argv = {"curl", "-s", "-o", "/dev/null", "http://" + r.nginx->Host() + "/updater.txt"}; break;
  }
  platform::bench::ProcessOptions options{p, {"UPDATER_TERMINAL=1"}};
  options.own_peak = key.starts_with("UpdaterMemoria/");
  // The first run of a case extracts its zips into the installation, so that every measured run
  // replaces existing files.
  if (!installation->warmed) {
    installation->Reset();
    platform::bench::RunProcess(argv, options);
    installation->warmed = true;
  }
  for (auto _ : state) {
    installation->Reset();
    platform::bench::Settle(p);
    const auto run = platform::bench::RunProcess(argv, options);
    state.SetIterationTime(run.seconds);
    state.counters["peak_MiB"] = run.peak_mib;
  }
  // A run that updated nothing would be timed for nothing.
  if (tool != Tool::CurlList && tool != Tool::Vacio && installed == kInstalled &&
      prueba::Leer(p / "Configs.ini").find("version=" + std::to_string(kInstalled) + "\r") != std::string::npos) {
    state.SkipWithError("the update did not record its version");
  }
}

}  // namespace
}  // namespace updater

int main(int argc, char** argv) {
  using namespace updater;
  struct Case {
    std::string name;
    Tool tool;
    Release World::*release;
    int installed;
    int repetitions = 0;  // 0: 5 for an update, 41 for a run with nothing to update
  };
  std::vector<Case> cases = {
      {"Updater/50_paquetes", Tool::Updater, &World::packages50, kInstalled},
      {"herramientas/50_paquetes", Tool::Script, &World::packages50, kInstalled},
      {"Updater/zip_10000_archivos_sobre_existentes", Tool::Updater, &World::zip10000, kInstalled},
      {"herramientas/zip_10000_archivos_sobre_existentes", Tool::Script, &World::zip10000, kInstalled},
      {"Updater/sin_actualizaciones", Tool::Updater, &World::packages50, 60},
      {"curl_s/sin_actualizaciones", Tool::CurlList, &World::packages50, 60},
      {"UpdaterMemoria/100_archivos", Tool::Updater, &World::zip100_tiny, kInstalled, 1},
      {"UpdaterMemoria/200000_archivos", Tool::Updater, &World::zip200000_tiny, kInstalled, 1},
  };
  if (WindowsProgram() != nullptr) {
    cases.push_back({"Updater.exe/50_paquetes", Tool::UpdaterExe, &World::packages50, kInstalled});
    cases.push_back({"Updater.exe/zip_10000_archivos_sobre_existentes", Tool::UpdaterExe, &World::zip10000, kInstalled});
    cases.push_back({"Updater.exe/sin_actualizaciones", Tool::UpdaterExe, &World::packages50, 60});
    cases.push_back({"minimo/50_paquetes", Tool::Minimo, &World::packages50, kInstalled});
    cases.push_back({"minimo/zip_10000_archivos_sobre_existentes", Tool::Minimo, &World::zip10000, kInstalled});
    cases.push_back(
        {"minimo_volcando/zip_10000_archivos_sobre_existentes", Tool::MinimoVolcando, &World::zip10000, kInstalled});
    cases.push_back({"minimo/sin_actualizaciones", Tool::Minimo, &World::packages50, 60});
    cases.push_back({"vacio/sin_actualizaciones", Tool::Vacio, &World::packages50, 60});
  }
  for (const Case& c : cases) {
    benchmark::RegisterBenchmark(c.name.c_str(), [c](benchmark::State& s) { Run(s, c.name, c.tool, c.release, c.installed); })
        ->Iterations(1)
        ->Repetitions(c.repetitions != 0 ? c.repetitions : c.installed == kInstalled ? 5 : 41)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return platform::bench::RunInterleaved(argc, argv, [](const platform::bench::RatioReporter& r) {
    r.PrintRatios("Updater", "herramientas");
    r.PrintRatios("Updater", "curl_s");
    r.PrintRatios("Updater.exe", "Updater");
    r.PrintRatios("Updater.exe", "minimo");
    r.PrintRatios("Updater.exe", "minimo_volcando");
    r.PrintRatios("minimo", "vacio");
    platform::bench::RecordGoal("whole 50-package run / standard-tools script",
                                r.Ratio("Updater/50_paquetes", "herramientas/50_paquetes"), platform::bench::Limit::kAtMost,
                                0.5);
    platform::bench::RecordGoal("start-up with nothing to update / curl -s",
                                r.Ratio("Updater/sin_actualizaciones", "curl_s/sin_actualizaciones"),
                                platform::bench::Limit::kAtMost, 1.2);
    platform::bench::RecordGoal("Updater.exe, nothing to update / minimal Windows program",
                                r.Ratio("Updater.exe/sin_actualizaciones", "minimo/sin_actualizaciones"),
                                platform::bench::Limit::kAtMost, 1.2);
    platform::bench::RecordGoal("Updater.exe, 50 packages / minimal Windows program",
                                r.Ratio("Updater.exe/50_paquetes", "minimo/50_paquetes"), platform::bench::Limit::kAtMost,
                                1.2);
    // Like with like: the updater makes the zip's files outlast a power cut before it records the
    // version, so the minimal program flushes them too (the figure without that is printed above).
    platform::bench::RecordGoal("Updater.exe, zip of 10,000 files / minimal program flushing them",
                                r.Ratio("Updater.exe/zip_10000_archivos_sobre_existentes",
                                        "minimo_volcando/zip_10000_archivos_sobre_existentes"),
                                platform::bench::Limit::kAtMost, 1.2);
    platform::bench::RecordGoal("updater's peak installing a zip of 200,000 files - of 100 files",
                                r.Growth("UpdaterMemoria/200000_archivos", "UpdaterMemoria/100_archivos"),
                                platform::bench::Limit::kAtMost, 8, " MiB");
  });
}
