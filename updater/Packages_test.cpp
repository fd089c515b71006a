/*
 * Runs the package download and installation against real files in temporary folders. The download
 * tests fill an update table with URLs of local HTTP servers, call DescargarActualizaciones and
 * compare the download folder, the status texts and the Range headers the servers received. The
 * installation tests need no server: they put packages straight into TMP/, call
 * InstalarActualizaciones and compare the resource archives byte by byte. Within a fixture the
 * table is shared state that fills from entry 1, so a test that runs several cases on it must
 * reset it between them.
 */
#include "updater/Packages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/os/TempFolder.h"
#include "platform/crypto/Crypto.h"
#include "testing/TestChangingFile.h"
#include "testing/TestHttpServer.h"
#include "testing/TestPartialDownload.h"
#include "testing/TestZip.h"
#include "updater/ErrorActualizacion.h"
#include "updater/release/ComprobacionFirma.h"
#include "testing/ArchivoDePrueba.h"

namespace updater {
namespace {

// Sorted because a directory iterator gives no fixed order. Leftovers such as ".9.BMP.part" are
// listed too, so comparing the result also proves that no partial download stayed behind.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A signed package's bytes: about 50 KB, long enough to be cut and resumed.
std::string Firmado() {
  std::string content;
  // The running number makes the text differ along its length, so bytes joined at a wrong offset
  // change the SHA-256.
  for (int i = 0; content.size() < 50000; ++i) content += "byte firmado " + std::to_string(i) + "\n";
  return content;
}

// A program folder with an empty download folder, and a server with routes for a good, a
// redirected and a missing package. Tests add routes of their own before their first request.
class Descargas : public ::testing::Test {
 protected:
  void SetUp() override {
    // Lower case on purpose of the lookup: the folder is to be found in any case, and it must
    // exist before a download starts.
    std::filesystem::create_directory(dir.path() / "tmp");
    // The body repeats the requested name, so packages differ in content. The pattern takes one
    // path segment, without a further "/".
    http.server.Get(R"(/p/([^/]+))", [](const httplib::Request& q, httplib::Response& r) {
      r.set_content("contenido de " + q.matches[1].str(), "application/octet-stream");
    });
    http.server.Get("/moved/12.BMP", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/p/12.BMP"); });
    http.server.Get("/missing/x.zip", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
    http.Start();
  }

  // Appends an entry; entries count from 1, hence the increment first. Archivo is what follows the
  // last "/", so "/moved/12.BMP" gives "12.BMP", and "/p/..\x.BMP" keeps its backslash.
  void Add(const std::string& path) {
    int n = ++run.CantidadActualizaciones;
    run.Actualizaciones(n).URL = http.Url(path);
    run.Actualizaciones(n).Archivo = path.substr(path.rfind('/') + 1);
  }

  platform::TempFolder dir;
  platform::TestHttpServer http;
  EstadoActualizacion run;
  RecordingStatusDisplay estado;
};

TEST_F(Descargas, EveryPackageIsDownloadedWithItsStatusText) {
  Add("/p/3.zip");
  Add("/moved/12.BMP");
  Add("/p/..\\x.BMP");  // not a plain file name: passed over, its status still shown
  Add("/p/7.MAP");
  DescargarActualizaciones(run, dir.path(), {}, estado);
  EXPECT_EQ(estado.captions, (std::vector<std::string>{
                                 "Descargando 1 de 4 actualizaciones", "Descargando 2 de 4 actualizaciones",
                                 "Descargando 3 de 4 actualizaciones", "Descargando 4 de 4 actualizaciones"}));
  EXPECT_EQ(Names(dir.path() / "tmp"), (std::vector<std::string>{"12.BMP", "3.zip", "7.MAP"}));
  // Nothing was written next to the folder: no x.BMP through the "..\" name, and no second folder
  // spelled TMP.
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"tmp"}));
}

class RecordingProgress final : public ProgressDisplay {
 public:
  // The speed is dropped because it depends on the machine; the percentages can be compared.
  void SetProgress(int32_t percent, int64_t) override { percents.push_back(percent); }
  std::vector<int32_t> percents;
};

TEST_F(Descargas, TheProgressIsTheShareOfAllBytesWhenTheServerGivesTheLengths) {
  // 3 x 300 KiB sent in pieces: the share grows with the bytes of all three, to 100 % at the end.
  // Shared with the server's threads, which may still be sending the last piece when the test ends.
  const auto body = std::make_shared<const std::string>(300 * 1024, 'x');
  http.server.Get(R"(/lento/(\d)\.bin)", [body](const httplib::Request&, httplib::Response& r) {
    r.set_content_provider(body->size(), "application/octet-stream", [body](size_t offset, size_t length, httplib::DataSink& sink) {
      // Each call sends at most 32 KiB after 30 ms, so 300 KiB take 10 calls and at least 300 ms.
      // That is longer than the 250 ms of kIntervalo, which leaves time for a redraw inside a
      // package.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      sink.write(body->data() + offset, std::min<size_t>(length, 32 * 1024));
      return true;
    });
  });
  for (const char* p : {"/lento/1.bin", "/lento/2.bin", "/lento/3.bin"}) Add(p);
  RecordingProgress progreso;
  DescargarActualizaciones(run, dir.path(), {}, estado, {}, &progreso);
  // Three package starts and the final 100 % make four values; the fifth must come from bytes
  // arriving in between.
  ASSERT_GE(progreso.percents.size(), 5u);
  EXPECT_EQ(progreso.percents.front(), 0);
  EXPECT_EQ(progreso.percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(progreso.percents.begin(), progreso.percents.end()));
  // The share of bytes, not of packages: values between the packages' thirds show.
  EXPECT_TRUE(std::any_of(progreso.percents.begin(), progreso.percents.end(),
                          [](int32_t p) { return p % 33 != 0 && p > 0 && p < 100; }));
}

TEST_F(Descargas, WithoutTheirLengthsTheProgressIsTheShareOfPackagesDone) {
  http.server.Get("/sin-longitud/1.bin", [](const httplib::Request&, httplib::Response& r) {
    // A chunked answer carries no Content-Length, so this package's length stays unknown until it
    // has arrived.
    r.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
      sink.write("abc", 3);
      sink.done();
      return true;
    });
  });
  Add("/sin-longitud/1.bin");
  // This one's length is known, but a single missing length is enough to fall back to counting
  // packages.
  Add("/p/2.bin");
  RecordingProgress progreso;
  DescargarActualizaciones(run, dir.path(), {}, estado, {}, &progreso);
  // 0 of 2 done, 1 of 2 done, then the end. Both bodies are tiny and arrive well before a redraw
  // between these would be due.
  EXPECT_EQ(progreso.percents, (std::vector<int32_t>{0, 50, 100}));
}

TEST_F(Descargas, AFailedDownloadStopsTheRunNamingThePackage) {
  Add("/p/1.zip");
  Add("/missing/x.zip");
  Add("/p/2.zip");
  try {
    DescargarActualizaciones(run, dir.path(), {}, estado);
    FAIL() << "no failure";
  } catch (const ErrorActualizacion& e) {
    EXPECT_EQ(std::string(e.what()),
              "No se pudieron descargar las actualizaciones: " + http.Url("/missing/x.zip") +
                  " (el servidor respondió con el estado HTTP 404). No se instaló nada; se volverá a "
                  "intentar en el próximo inicio.");
  }
  EXPECT_EQ(estado.captions.size(), 3u);  // every package was still tried
  // The packages that arrived stay in the folder, and the failed one leaves no file, not even a
  // partial one.
  EXPECT_EQ(Names(dir.path() / "tmp"), (std::vector<std::string>{"1.zip", "2.zip"}));
}

TEST(NombresEnDescargas, EachEntryOfARepeatedNameGetsAFileOfItsOwn) {
  // In the second case "7.map" repeats "7.MAP" and gets ".2"; the third entry cannot take
  // "7.MAP.2", which equals "7.map.2" without regard to case, and gets ".3". Each name keeps its
  // own entry's spelling.
  const std::pair<std::vector<std::string>, std::vector<std::string>> casos[] = {
      {{"7.MAP", "3.zip"}, {"7.MAP", "3.zip"}},
      {{"7.MAP", "7.map", "7.MAP"}, {"7.MAP", "7.map.2", "7.MAP.3"}},
      // A number that another entry's name takes is passed over.
      {{"3.zip", "3.ZIP", "3.zip.2"}, {"3.zip", "3.ZIP.3", "3.zip.2"}},
  };
  for (const auto& [archivos, nombres] : casos) {
    EstadoActualizacion run;
    for (const std::string& a : archivos) run.Actualizaciones(++run.CantidadActualizaciones).Archivo = a;
    EXPECT_EQ(NombresEnDescargas(run), nombres) << archivos[1];
  }
}

TEST_F(Descargas, AResumedPackageThatDiffersFromItsSignatureIsDownloadedWholeOnceMore) {
  std::string content = Firmado();
  std::vector<std::string> ranges;
  http.server.Get("/firmado/9.BMP", [&](const httplib::Request& q, httplib::Response& r) {
    // An empty string stands for a request without a Range header, that is, for the whole file.
    ranges.push_back(q.get_header_value("Range"));
    // The same validator as in the record written below, so the server's file passes for the one
    // the kept part came from.
    r.set_header("ETag", "\"v1\"");
    r.set_content(content, "image/bmp");
  });
  Add("/firmado/9.BMP");
  // An earlier run kept a part that the disk (or another version of the file) spoiled.
  prueba::Escribir(dir.path() / "tmp" / ".9.BMP.part", std::string(1000, '?'));
  // The record must agree with the part beside it: same URL, same validator and its 1000 bytes.
  // The part then looks fit to resume, and only the signature can tell that its bytes are wrong.
  prueba::Escribir(dir.path() / "tmp" / ".9.BMP.part-info",
                   platform::test::PartialRecordText(http.Url("/firmado/9.BMP"), "\"v1\"", 1000));
  const release::PaqueteFirmado firmado{platform::Sha256Of(content), content.size(), http.Url("/firmado/9.BMP")};
  DescargarActualizaciones(run, dir.path(), {}, estado, std::span(&firmado, 1));
  // Compared inside EXPECT_TRUE, so a mismatch does not print 50 KB twice.
  EXPECT_TRUE(prueba::Leer(dir.path() / "tmp" / "9.BMP") == content);
  // First the rest after the 1000 kept bytes, then, as the joined file fails its SHA-256, the
  // whole file.
  EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=1000-", ""}));
  EXPECT_EQ(Names(dir.path() / "tmp"), std::vector<std::string>{"9.BMP"});

  // Not resumed, a package that differs is refused at once: the server, not the disk, is wrong.
  std::filesystem::remove(dir.path() / "tmp" / "9.BMP");
  ranges.clear();
  // The handler serves this same string, so the server now sends other bytes of the same length,
  // while the signed line keeps the hash of the old ones.
  content[10] = '!';
  EXPECT_THROW(DescargarActualizaciones(run, dir.path(), {}, estado, std::span(&firmado, 1)), ErrorActualizacion);
  EXPECT_EQ(ranges, std::vector<std::string>{""});
  EXPECT_TRUE(Names(dir.path() / "tmp").empty());
}

TEST_F(Descargas, APackageThatChangedBetweenTheAnswersOfOneRunIsDownloadedWholeOnceMore) {
  const std::string content = Firmado();
  std::string other = content;
  // Past the cut at byte 20000, so the part received first is right and the difference comes with
  // the resumed answer.
  other[30000] = '!';
  // Its first content.size() bytes are the signed ones; only the surplus length tells it apart, so
  // cutting it off silently would hide that the file changed.
  const std::string longer = content + "y algo más";
  struct Case {
    const char* name;
    // References to the strings above, which must outlive the table.
    const std::string &resumed, &whole;  // what the resumed answer continues with; the whole one after it
    std::vector<std::string> ranges;
    bool installed;
  };
  const Case cases[] = {
      {"the same file: the join is right", content, content, {"", "bytes=20000-"}, true},
      {"another file of the same length", other, content, {"", "bytes=20000-", ""}, true},
      {"a longer one, stopped at its signed length", longer, content, {"", "bytes=20000-", ""}, true},
      // One whole try, no more: a server that sends other bytes whole is wrong.
      {"the whole one differs too", other, other, {"", "bytes=20000-", ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case, so its sequence of answers starts again: the first is cut after
    // 20000 bytes, the next continues, the last is whole.
    platform::test::TestChangingFile server("/9.BMP", {content, c.resumed, c.whole, 20000});
    // Set rather than incremented: the fixture's table serves all cases, and each one replaces
    // entry 1, whose URL changes with the server.
    run.CantidadActualizaciones = 1;
    run.Actualizaciones(1) = {};
    run.Actualizaciones(1).URL = server.Url("/9.BMP");
    run.Actualizaciones(1).Archivo = "9.BMP";
    const release::PaqueteFirmado firmado{platform::Sha256Of(content), content.size(), server.Url("/9.BMP")};
    if (c.installed) {
      DescargarActualizaciones(run, dir.path(), {}, estado, std::span(&firmado, 1));
      EXPECT_TRUE(prueba::Leer(dir.path() / "tmp" / "9.BMP") == content);
      std::filesystem::remove(dir.path() / "tmp" / "9.BMP");
    } else {
      try {
        DescargarActualizaciones(run, dir.path(), {}, estado, std::span(&firmado, 1));
        ADD_FAILURE() << "no failure";
      } catch (const release::ErrorFirma& e) {
        // The changed copy has the signed length, so the hash is the reason given.
        EXPECT_EQ(std::string(e.what()), "no se pudieron descargar las actualizaciones: " + server.Url("/9.BMP") +
                                             " (no coincide con su firma: su SHA-256 es otro)");
      }
    }
    EXPECT_EQ(server.ranges(), c.ranges);
    // Also the precondition of the next case: a part left here would make its first request a
    // resumed one.
    EXPECT_TRUE(Names(dir.path() / "tmp").empty());
  }
}

// The list's host cuts the connection mid-package and the mirror that continues it sends another
// copy under the same validator: the whole try goes to the host, or to a healthy mirror, and so
// does the next package, which that mirror has wrong as well.
TEST_F(Descargas, AServerWhoseBytesFailedTheSignatureIsTriedAfterTheOthers) {
  const std::string content = Firmado();
  std::string other = content;
  // Behind the 20000 bytes the host delivers before its cut, so the wrong mirror's continuation
  // spoils the joined file.
  other[30000] = '!';
  for (const bool healthy_mirror : {false, true}) {
    SCOPED_TRACE(healthy_mirror ? "a healthy mirror after the wrong one" : "the wrong mirror alone");
    // Cut after 20000 bytes of its first answer, whole ever after.
    platform::test::TestChangingFile host("/9.BMP", {content, content, content, 20000});
    // Every answer whole or in part from the other copy, under the host's validator.
    platform::test::TestChangingFile wrong("/9.BMP", {other, other, other, other.size()});
    platform::test::TestChangingFile healthy("/9.BMP", {content, content, content, content.size()});
    host.Put("/10.BMP", "diez");
    // As long as the signed "diez", so the length check passes and only the hash can refuse it.
    wrong.Put("/10.BMP", "DIEZ");
    healthy.Put("/10.BMP", "diez");
    // Made anew in each round, so what was learned about the servers in the first round does not
    // carry over to the second.
    platform::Servidores servidores(host.Host());
    servidores.PonerEspejos(healthy_mirror ? std::vector<std::string>{wrong.Host(), healthy.Host()}
                                           : std::vector<std::string>{wrong.Host()});
    run.CantidadActualizaciones = 2;
    run.Actualizaciones(1) = {host.Url("/9.BMP"), "9.BMP"};
    run.Actualizaciones(2) = {host.Url("/10.BMP"), "10.BMP"};
    const release::PaqueteFirmado firmados[] = {{platform::Sha256Of(content), content.size(), host.Url("/9.BMP")},
                                                {platform::Sha256Of("diez"), 4, host.Url("/10.BMP")}};
    DescargarActualizaciones(run, dir.path(), {}, estado, firmados, nullptr, &servidores);
    EXPECT_TRUE(prueba::Leer(dir.path() / "tmp" / "9.BMP") == content);
    EXPECT_EQ(prueba::Leer(dir.path() / "tmp" / "10.BMP"), "diez");
    using Ranges = std::vector<std::string>;
    // One request: after its continuation failed the signature, the whole try goes elsewhere.
    // These lists hold the requests for /9.BMP; those for /10.BMP are not in them.
    EXPECT_EQ(wrong.ranges(), Ranges{"bytes=20000-"});
    // With the wrong mirror alone, the host gets the first request and the whole try. With a
    // healthy mirror it gets just the first, and the healthy one serves the whole file.
    EXPECT_EQ(host.ranges(), (healthy_mirror ? Ranges{""} : Ranges{"", ""}));
    EXPECT_EQ(healthy.ranges(), healthy_mirror ? Ranges{""} : Ranges{});
    std::filesystem::remove(dir.path() / "tmp" / "9.BMP");
    std::filesystem::remove(dir.path() / "tmp" / "10.BMP");
  }
}

TEST(EsNombrePlano, OnlyPlainNamesAreUsedInPaths) {
  // Just "." and ".." are refused as whole names, so "..." passes. The empty name passes too; the
  // installation rejects it later for having fewer than four characters.
  for (const char* plano : {"12.BMP", "readme.txt", "a b.zip", "...", ""}) EXPECT_TRUE(EsNombrePlano(plano)) << plano;
  // "C:x.zip" has no separator, yet on Windows it means a file in the current folder of drive C,
  // hence the ban on ":".
  for (const char* no : {"..\\x.BMP", "a/b", "C:x.zip", ".", ".."}) EXPECT_FALSE(EsNombrePlano(no)) << no;
}

using prueba::BytesCabecera;
using prueba::BytesIndice;
using prueba::Escribir;
using prueba::Leer;

// A program folder with three empty resource archives and a TMP/ that tests fill directly, as if
// the downloads had already succeeded.
class Instalacion : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* a : {"Graficos/Graficos.VDR", "Graficos/Interface.VDR", "Mapas/Mapas.VDR"}) {
      Escribir(dir.path() / a, vacio);
    }
    std::filesystem::create_directory(dir.path() / "TMP");
  }

  // Adds a downloaded package to the table and to TMP/.
  void Paquete(const std::string& archivo, const std::string& bytes) {
    int n = ++run.CantidadActualizaciones;
    run.Actualizaciones(n).URL = "http://h/" + archivo;
    run.Actualizaciones(n).Archivo = archivo;
    // A name that is not plain goes into the table but not to disk, where it could land outside
    // TMP/. The file takes the Archivo unchanged, which matches NombresEnDescargas as long as a
    // test adds no name twice.
    if (EsNombrePlano(archivo)) Escribir(dir.path() / "TMP" / archivo, bytes);
  }

  // An archive without resources: highest number 0, index at byte 7, right after the header. The
  // index holds position and length by resource number, starting with an unused entry 0.
  const std::string vacio = BytesCabecera(0, 7) + BytesIndice({{0, 0}});
  platform::TempFolder dir;
  EstadoActualizacion run;
  platform::ScriptedMsgBox box;
};

TEST_F(Instalacion, EachKindGoesWhereItBelongsAndEveryDownloadIsDeleted) {
  Paquete("1.bmp", "B");
  Paquete("2.MAP", "MM");
  Paquete("1.Jpg", "JJJ");
  Paquete("readme.txt", "nada");
  Paquete("..\\x.BMP", "");
  // On Windows "..\x.BMP" seen from TMP/ is this very file; it must be neither installed nor
  // deleted.
  Escribir(dir.path() / "x.BMP", "outside TMP");
  // Written directly because Paquete would put its own bytes under this name. The entry
  // "graficos/" differs in case from the existing Graficos folder and must still end up in it.
  platform::testzip::WriteZip(dir.path() / "TMP" / "x.ZIP", {{"graficos/Nuevo.txt", 'f', "z"}, {"Raiz.txt", 'f', "r"}});
  int n = ++run.CantidadActualizaciones;
  run.Actualizaciones(n).Archivo = "x.ZIP";

  InstalarActualizaciones(run, dir.path(), box);
  EXPECT_TRUE(box.shown().empty());
  // The one byte "B" goes to position 7, which moves the index from 7 to 8; entry 1 becomes {7,
  // 1}.
  EXPECT_EQ(Leer(dir.path() / "Graficos/Graficos.VDR"), BytesCabecera(1, 8) + "B" + BytesIndice({{0, 0}, {7, 1}}));
  // Resource 2 is the first one here, so number 1, which has no data, gets a {0, 0} entry to keep
  // the index addressed by number.
  EXPECT_EQ(Leer(dir.path() / "Mapas/Mapas.VDR"), BytesCabecera(2, 9) + "MM" + BytesIndice({{0, 0}, {0, 0}, {7, 2}}));
  EXPECT_EQ(Leer(dir.path() / "Graficos/Interface.VDR"), BytesCabecera(1, 10) + "JJJ" + BytesIndice({{0, 0}, {7, 3}}));
  EXPECT_EQ(Leer(dir.path() / "Graficos/Nuevo.txt"), "z");
  EXPECT_EQ(Leer(dir.path() / "Raiz.txt"), "r");
  EXPECT_EQ(Leer(dir.path() / "x.BMP"), "outside TMP");
  // The text file was not installed, but its download is deleted like the others.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "TMP"));
}

TEST_F(Instalacion, AFailedPatchIsReportedAndTheLoopGoesOn) {
  // Without its last four characters the name is "12a", which is no resource number.
  Paquete("12a.BMP", "x");
  Paquete("3.MAP", "");  // an empty package cannot be patched
  Paquete("4.MAP", "M");
  // Returns without throwing, because both failures lie in the packages themselves: trying again
  // at the next start would not help.
  InstalarActualizaciones(run, dir.path(), box);
  // ASSERT rather than EXPECT, as the next line reads the first box.
  ASSERT_EQ(box.shown().size(), 2u);
  EXPECT_EQ(box.shown()[0].title, "Updater");
  EXPECT_EQ(Leer(dir.path() / "Graficos/Graficos.VDR"), vacio);
  // Only resource 4 got in: its byte sits at 7, the index follows at 8, and numbers 1 to 3 stay
  // {0, 0}.
  EXPECT_EQ(Leer(dir.path() / "Mapas/Mapas.VDR"),
            BytesCabecera(4, 8) + "M" + BytesIndice({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {7, 1}}));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "TMP"));
}

TEST_F(Instalacion, APackageTooLargeForAnArchiveIsNotReadIntoMemory) {
  Paquete("9.BMP", "");
  // 2147483649 bytes, more than a signed 32-bit length can hold.
  std::filesystem::resize_file(dir.path() / "TMP" / "9.BMP", (uint64_t{1} << 31) + 1);  // sparse
  InstalarActualizaciones(run, dir.path(), box);
  ASSERT_EQ(box.shown().size(), 1u);
  EXPECT_NE(box.shown()[0].text.find("demasiado grande"), std::string::npos) << box.shown()[0].text;
  EXPECT_EQ(Leer(dir.path() / "Graficos/Graficos.VDR"), vacio);
}

TEST_F(Instalacion, FailuresThatStopTheRun) {
  struct Caso {
    const char* archivo;
    const char* bytes;
    const char* motivo;
  };
  // "a.b" has three characters, too few to cut the last four off. The second file begins with the
  // letters "PK" of a real ZIP but has no valid structure behind them, so the extraction fails.
  const Caso casos[] = {
      {"a.b", "x", "demasiado corto"},
      {"roto.zip", "PK no es un zip", "roto.zip"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.archivo);
    // Empties the table, or the entry of the case before would be installed first and fail again.
    run = EstadoActualizacion();
    Paquete(c.archivo, c.bytes);
    try {
      InstalarActualizaciones(run, dir.path(), box);
      ADD_FAILURE() << "no failure";
    } catch (const ErrorActualizacion& e) {
      EXPECT_NE(std::string(e.what()).find(c.motivo), std::string::npos) << e.what();
    }
  }
  // A download that is gone cannot be deleted.
  run = EstadoActualizacion();
  // A type that is not installed, so the missing file is first noticed when the download is to be
  // deleted.
  Paquete("readme.txt", "x");
  std::filesystem::remove(dir.path() / "TMP" / "readme.txt");
  EXPECT_THROW(InstalarActualizaciones(run, dir.path(), box), ErrorActualizacion);
}

}  // namespace
}  // namespace updater
