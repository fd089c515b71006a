// Release day: one signed release of about 20 MB in 50 packages, and 100 players who start the
// updater within one second, each in an installation of its own (terminal mode, answering No).
//
//   DiaDeLanzamiento: the list's host is down (its nginx, the baseline's, is stopped: nothing
//     listens on its port), and Updater.ini names two mirrors of the same web root: one nginx
//     that answers 503 (without Retry-After) to half of the requests, drawn at random, and one
//     healthy nginx. Each installation draws its own mirror order.
//   UnServidor: the same 100 runs against one healthy nginx on the list's host, no mirrors.
//
// Reported per repetition: the share of runs that finished (exit 0) and of installations identical
// to a clean one updated alone, the requests each host got (and the 503s), the peak memory of the
// largest updater, and the wall time from the first start to the last exit; the two cases run in
// interleaved repetitions and their wall times are compared (median, spread and ratio).
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "bench/BenchZip.h"
#include "platform/os/TempFolder.h"
#include "testing/TestNginx.h"
#include "testing/UpdaterProcess.h"
#include "testing/ArchivoDePrueba.h"
#include "updater/release/FechaUtc.h"
#include "updater/release/Publicacion.h"

extern char** environ;

namespace updater {
namespace {

namespace fs = std::filesystem;
using platform::bench::Content;
using platform::TempFolder;
using platform::TestNginx;

constexpr int kJugadores = 100;

// Every file of an installation by path, as its length and a hash of its bytes (the benchmark
// stays small: its size counts into each updater's peak), but the program, its output and its
// settings.
std::map<std::string, std::pair<uint64_t, size_t>> Archivos(const fs::path& carpeta) {
  std::map<std::string, std::pair<uint64_t, size_t>> files;
  for (const auto& e : fs::recursive_directory_iterator(carpeta)) {
    const std::string name = fs::relative(e.path(), carpeta).generic_string();
    // The settings differ by design (the mirrors), and so does the order each drew.
    if (name == "Updater" || name == "Updater.ini" || name == "salida.txt" || name == "TMP/.espejos") continue;
    if (e.is_directory()) {
      files[name] = {0, 0};
    } else {
      const std::string bytes = prueba::Leer(e.path());
      files[name] = {bytes.size(), std::hash<std::string>()(bytes)};
    }
  }
  return files;
}

int Lineas(const std::string& text, const std::string& what = "") {
  int n = 0;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    n += what.empty() || text.substr(at, end - at).find(what) != std::string::npos;
  }
  return n;
}

class Dia {
 public:
  Dia() : caido("127.0.0.1:" + std::to_string(TestNginx::FreePort())) {
    std::vector<fs::path> paquetes;
    for (int i = 1; i <= 40; ++i) {
      paquetes.push_back(scratch.path() / (std::to_string(i) + ".MAP"));
      prueba::Escribir(paquetes.back(), Content(450 << 10, static_cast<uint64_t>(i)));
    }
    for (int i = 1; i <= 10; ++i) {
      paquetes.push_back(scratch.path() / ("extra" + std::to_string(i) + ".zip"));
      platform::bench::MakeZip(paquetes.back(), 4, 100 << 10, [i](int f) {
        return "Extras/" + std::to_string(i) + "/" + std::to_string(f) + ".bmp";
      });
    }
    publica = release::CrearClaves(scratch.path() / "clave");
    release::NuevaVersion(www.path(), "5", "http://" + caido, paquetes);
    release::Firmar(scratch.path() / "clave", www.path(), 30, release::AhoraUtc());
    for (const auto& e : fs::recursive_directory_iterator(www.path())) {
      if (e.is_regular_file()) bytes_ += e.file_size();
    }

    ocupado = std::make_unique<TestNginx>(www.path(), "access_log " + Log("ocupado") +
                                                          "; if ($request_id ~ \"[0-7]$\") { return 503; }");
    sano = std::make_unique<TestNginx>(www.path(), "access_log " + Log("sano") + ";");

    // The clean installation: updated alone from a healthy list host.
    const fs::path limpia = scratch.path() / "limpia";
    Preparar(limpia, false);
    {
      TestNginx unico(www.path(), "", Puerto());
      if (Lanzar({limpia}).terminadas != 1) throw std::runtime_error("the clean installation was not updated");
    }
    referencia = Archivos(limpia);
  }

  struct Ronda {
    int terminadas = 0;
    double pico_mib = 0;
    double arranque_s = 0;  // from the first start to the last
  };

  // An installation of version 3 in `carpeta`, its list host `caido`, with the two mirrors or none.
  void Preparar(const fs::path& carpeta, bool espejos) const {
    fs::create_directories(carpeta / "TMP");
    prueba::InstalarPrograma(UPDATER_PROGRAMA, carpeta);
    prueba::Escribir(carpeta / "Configs.ini", "[INIT]\r\nversion=3\r\n");
    prueba::Escribir(carpeta / "Updater.ini",
                     "[Updater]\r\nHost=" + caido + "\r\nPublicKey=" + publica + "\r\n" +
                         (espejos ? "Mirrors=" + ocupado->Host() + "," + sano->Host() + "\r\n" : ""));
    prueba::Escribir(carpeta / "Mapas/Mapas.VDR", prueba::BytesCabecera(0, 7) + prueba::BytesIndice({{0, 0}}));
    prueba::Escribir(carpeta / "Valdoria.exe", "#!/bin/sh\n");
    ::chmod((carpeta / "Valdoria.exe").c_str(), 0755);
  }

  // Starts an updater in each folder at once and waits for them all.
  Ronda Lanzar(const std::vector<fs::path>& carpetas) const {
    std::vector<std::string> vars = {"PATH=/usr/bin:/bin", "UPDATER_TERMINAL=1", ""};
    Ronda r;
    std::map<pid_t, size_t> pids;
    // A child's peak starts from this process's size: give back the memory of the last comparison,
    // then reset this process's peak to its current size.
    ::malloc_trim(0);
    if (std::ofstream clear{"/proc/self/clear_refs"}) clear << "5";
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < carpetas.size(); ++i) {
      vars.back() = "HOME=" + carpetas[i].string();
      std::vector<char*> envp;
      for (std::string& v : vars) envp.push_back(v.data());
      envp.push_back(nullptr);
      const std::string program = (carpetas[i] / "Updater").string();
      const std::string salida = (carpetas[i] / "salida.txt").string();
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 1, salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
      pid_t pid = 0;
      const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
      posix_spawn_file_actions_destroy(&actions);
      if (rc != 0) throw std::runtime_error("cannot start " + program);
      pids[pid] = i;
    }
    r.arranque_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<bool> ok(carpetas.size());
    while (!pids.empty()) {
      int status = 0;
      rusage usage{};
      const pid_t pid = ::wait4(-1, &status, 0, &usage);
      if (pid < 0) throw std::runtime_error("lost an updater");
      const auto it = pids.find(pid);
      if (it == pids.end()) continue;
      ok[it->second] = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      r.pico_mib = std::max(r.pico_mib, static_cast<double>(usage.ru_maxrss) / 1024.0);
      pids.erase(it);
    }
    for (size_t i = 0; i < carpetas.size(); ++i) r.terminadas += ok[i];
    return r;
  }

  int Identicas(const std::vector<fs::path>& carpetas) const {
    int n = 0;
    for (const fs::path& c : carpetas) n += Archivos(c) == referencia;
    return n;
  }

  int Puerto() const { return std::stoi(caido.substr(caido.rfind(':') + 1)); }
  std::string Log(const std::string& host) const { return (logs.path() / (host + ".log")).string(); }
  std::string LeerLog(const std::string& host) const { return prueba::Leer(Log(host)); }
  void VaciarLogs() const {
    for (const char* host : {"ocupado", "sano", "unico"}) std::ofstream(Log(host), std::ios::trunc);
  }
  uint64_t bytes() const { return bytes_; }

  TempFolder www, scratch, logs;
  std::string caido;
  std::string publica;
  std::unique_ptr<TestNginx> ocupado, sano;
  std::map<std::string, std::pair<uint64_t, size_t>> referencia;

 private:
  uint64_t bytes_ = 0;
};

Dia& ElDia() {
  static Dia dia;
  return dia;
}

void Jugadores(benchmark::State& state, bool espejos) {
  Dia& d = ElDia();
  for (auto _ : state) {
    state.PauseTiming();
    auto raiz = std::make_unique<TempFolder>();
    std::vector<fs::path> carpetas;
    for (int i = 0; i < kJugadores; ++i) {
      carpetas.push_back(raiz->path() / ("jugador" + std::to_string(i)));
      d.Preparar(carpetas.back(), espejos);
    }
    d.VaciarLogs();
    // The baseline's list host is up for its round only.
    std::unique_ptr<TestNginx> unico;
    if (!espejos) unico = std::make_unique<TestNginx>(d.www.path(), "access_log " + d.Log("unico") + ";", d.Puerto());
    state.ResumeTiming();
    const Dia::Ronda r = d.Lanzar(carpetas);
    state.PauseTiming();
    unico.reset();
    state.counters["terminadas_%"] = 100.0 * r.terminadas / kJugadores;
    state.counters["identicas_%"] = 100.0 * d.Identicas(carpetas) / kJugadores;
    state.counters["pico_MiB"] = r.pico_mib;
    state.counters["arranque_s"] = r.arranque_s;
    if (espejos) {
      const std::string ocupado = d.LeerLog("ocupado"), sano = d.LeerLog("sano");
      state.counters["pet_ocupado"] = Lineas(ocupado);
      state.counters["503_ocupado"] = Lineas(ocupado, "\" 503 ");
      state.counters["pet_sano"] = Lineas(sano);
    } else {
      state.counters["pet_unico"] = Lineas(d.LeerLog("unico"));
    }
    raiz.reset();
    state.ResumeTiming();
  }
}

}  // namespace
}  // namespace updater

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  for (const bool espejos : {true, false}) {
    benchmark::RegisterBenchmark(espejos ? "DiaDeLanzamiento/100" : "UnServidor/100", updater::Jugadores, espejos)
        ->Iterations(1)
        ->Repetitions(5)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  std::printf("release: %.1f MB in 50 packages, signed; %d players\n",
              static_cast<double>(updater::ElDia().bytes()) / 1e6, updater::kJugadores);
  return platform::bench::RunInterleaved(argc, argv, [](const platform::bench::RatioReporter& r) {
    r.PrintRatios("DiaDeLanzamiento", "UnServidor");
  });
}
