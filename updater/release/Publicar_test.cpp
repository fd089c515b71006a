// The built publicar, as an operator runs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/os/TempFolder.h"
#include "testing/UpdaterProcess.h"
#include "testing/FotoDeCarpeta.h"

namespace updater::release {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using prueba::Escribir;
using prueba::Leer;

// Runs the built program as a separate process and judges it by exit status, output and the files
// it leaves. GoogleTest builds a new fixture for each test, so keys and release folders under dir
// never carry over from one test to another.
class PublicarTest : public ::testing::Test {
 protected:
  // The status is returned and not checked here, because many tests expect a refusal. The
  // environment holds PATH alone, so the variables of whoever runs the tests cannot change the
  // outcome.
  prueba::Salida Publicar(const std::vector<std::string>& args) {
    return prueba::Ejecutar(PUBLICAR_PROGRAMA, "", {"PATH=/usr/bin:/bin"}, args, true);
  }
  std::string Ruta(const std::string& nombre) const { return (dir.path() / nombre).string(); }
  // Makes a key file and returns its public key: the 45 characters printed, less the final
  // newline. EXPECT is used because ASSERT needs a function that returns void.
  std::string Clave(const std::string& nombre) {
    prueba::Salida s = Publicar({"claves", Ruta(nombre)});
    EXPECT_EQ(s.status, 0) << s.out;
    return s.out.substr(0, s.out.size() - 1);
  }

  platform::TempFolder dir;
};

TEST_F(PublicarTest, ClavesWritesAnOwnerOnlyKeyAndNeverOverwrites) {
  prueba::Salida s = Publicar({"claves", Ruta("k")});
  EXPECT_EQ(s.status, 0);
  // An Ed25519 public key is 32 bytes, which base64 writes as 43 characters and one '=' of
  // padding.
  EXPECT_THAT(s.out, MatchesRegex("[A-Za-z0-9+/]{43}=\n"));
  struct stat st {};
  ASSERT_EQ(::stat(Ruta("k").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries, leaving only the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string antes = Leer(Ruta("k"));
  // This has to be an ASSERT, since the substr below relies on the layout. The header line takes
  // 25 bytes with its newline, so offset 25 is the first character of the secret, and 43
  // characters cover it without the padding.
  ASSERT_THAT(antes, MatchesRegex("valdoria-clave-privada 1\n[A-Za-z0-9+/]{43}=\n"));
  // The secret itself is never printed.
  EXPECT_THAT(s.out, Not(HasSubstr(antes.substr(25, 43))));
  s = Publicar({"claves", Ruta("k")});
  EXPECT_EQ(s.status, 1);
  EXPECT_THAT(s.out, HasSubstr("ya existe; no se sobrescribe"));
  // The status alone would not show a file that was truncated before the refusal; comparing the
  // bytes does.
  EXPECT_EQ(Leer(Ruta("k")), antes);

  // A link that leads nowhere is named as what it is, and nothing is made where it leads.
  std::filesystem::create_symlink(Ruta("nada"), Ruta("colgante"));
  s = Publicar({"claves", Ruta("colgante")});
  EXPECT_EQ(s.status, 1);
  EXPECT_THAT(s.out, HasSubstr(Ruta("colgante") + " es un enlace simbólico roto a " + Ruta("nada") + ", que no existe"));
  EXPECT_FALSE(std::filesystem::exists(Ruta("nada")));
}

TEST_F(PublicarTest, FirmarRefusesAKeyThatOthersCanReadOrChange) {
  Clave("k");
  Escribir(Ruta("7.map"), "MAPA");
  const std::string www = Ruta("www");
  // A complete release is prepared first, so the key's permissions are the only thing left for
  // `firmar` to object to.
  ASSERT_EQ(Publicar({"nueva", www, "4", "http://h:1", Ruta("7.map")}).status, 0);
  // Each mode adds to 0600 a right for somebody else: reading for group and others, for the group,
  // for others, then writing for the group and for others. A check that looked only at the read
  // bits would let 0620 and 0602 through.
  for (const unsigned modo : {0644u, 0640u, 0604u, 0620u, 0602u}) {
    ASSERT_EQ(::chmod(Ruta("k").c_str(), modo), 0);
    char octal[8];
    // Four digits padded with a zero, as in 0644, which is how the message is expected to show the
    // mode.
    std::snprintf(octal, sizeof octal, "%04o", modo);
    const prueba::Salida s = Publicar({"firmar", Ruta("k"), www});
    EXPECT_EQ(s.status, 1) << octal;
    EXPECT_THAT(s.out, HasSubstr(Ruta("k") + " tiene permisos " + octal + ": otros usuarios pueden leerla o cambiarla"));
    EXPECT_THAT(s.out, HasSubstr("chmod 600"));
    // No earlier command here has signed successfully, so the mere presence of this file would
    // mean that a refused key was used.
    EXPECT_FALSE(std::filesystem::exists(www + "/updater.txt.sig")) << octal;
  }
  ASSERT_EQ(::chmod(Ruta("k").c_str(), 0400), 0);  // read-only for its owner, as ssh allows
  EXPECT_EQ(Publicar({"firmar", Ruta("k"), www}).status, 0);
}

TEST_F(PublicarTest, ALinkInTheReleaseFolderIsRefusedAndNothingIsWrittenThroughIt) {
  Clave("k");
  Escribir(Ruta("7.map"), "MAPA");
  Escribir(Ruta("fuera/otro.txt"), "de otro");
  const std::string www = Ruta("www");
  // One place inside the release folder taken by a link, and the command that would write there.
  struct Caso {
    const char* enlace;  // inside www, to fuera/
    const char* destino;
    std::vector<std::string> orden;
  };
  // Between them the cases cover a link in place of a folder and of each file written at the top:
  // the packages folder and the list for `nueva`, the signature for `firmar`.
  const Caso casos[] = {
      {"paquetes", "fuera", {"nueva", www, "4", "http://h:1", Ruta("7.map")}},
      {"updater.txt", "fuera/otro.txt", {"nueva", www, "4", "http://h:1", Ruta("7.map")}},
      {"updater.txt.sig", "fuera/otro.txt", {"firmar", Ruta("k"), www}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.enlace);
    // remove_all deletes a link itself and does not follow it, so fuera/ survives from one case to
    // the next.
    std::filesystem::remove_all(www);
    // `firmar` needs a real release, or it could fail for want of a list before it meets the link.
    // The `nueva` cases start from an empty folder, leaving the name free for the link.
    if (c.orden[0] == "firmar") {
      ASSERT_EQ(Publicar({"nueva", www, "4", "http://h:1", Ruta("7.map")}).status, 0);
    }
    // Does nothing when `nueva` has already made the folder; in the other cases it gives the link
    // a place to go.
    std::filesystem::create_directories(www);
    std::filesystem::create_symlink(Ruta(c.destino), www + "/" + c.enlace);
    // Taken just before the command, so a difference afterwards can only come from writing through
    // the link.
    const auto fuera = prueba::FotoDeCarpeta(Ruta("fuera"));
    const prueba::Salida s = Publicar(c.orden);
    EXPECT_EQ(s.status, 1);
    EXPECT_THAT(s.out, HasSubstr("tiene un enlace simbólico, " + www + "/" + c.enlace +
                                 ": publicar no escribe a través de enlaces"));
    EXPECT_EQ(prueba::FotoDeCarpeta(Ruta("fuera")), fuera);
  }
}

TEST_F(PublicarTest, NuevaFirmarComprobar) {
  const std::string publica = Clave("k");
  Escribir(Ruta("7.map"), "MAPA");
  Escribir(Ruta("otro/7.map"), "MAPB");
  Escribir(Ruta("LEEME.txt"), "hola");
  const std::string www = Ruta("www");
  // The base URL ends in a slash here and not in the next release, yet both must produce the same
  // form of URL in the list, with a single slash before paquetes.
  EXPECT_EQ(Publicar({"nueva", www, "4", "http://h:1/", Ruta("7.map")}).status, 0);
  prueba::Salida s = Publicar({"firmar", Ruta("k"), www});
  EXPECT_THAT(s.out, HasSubstr("con 1 paquete;"));
  // The same resource again, with other bytes, in a release of its own.
  EXPECT_EQ(Publicar({"nueva", www, "5", "http://h:1", Ruta("otro/7.map"), Ruta("LEEME.txt")}).status, 0);
  // The list alternates version and URL, joined by '#' with none at the end. Both releases carry a
  // 7.map; the version in the path keeps the second from replacing the first.
  EXPECT_EQ(Leer(www + "/updater.txt"),
            "4#http://h:1/paquetes/4/7.map#5#http://h:1/paquetes/5/7.map#5#http://h:1/paquetes/5/LEEME.txt");
  EXPECT_EQ(Leer(www + "/paquetes/4/7.map"), "MAPA");
  EXPECT_EQ(Leer(www + "/paquetes/5/7.map"), "MAPB");
  // A folder published with the old layout, one package straight under paquetes/, still signs.
  Escribir(www + "/paquetes/8.zip", "zip");
  // The entry is added by hand, as `nueva` would place the file under paquetes/6/. It makes four
  // entries in all, the count that the signing message has to give.
  Escribir(www + "/updater.txt", Leer(www + "/updater.txt") + "#6#http://h:1/paquetes/8.zip");

  s = Publicar({"firmar", Ruta("k"), www, "--caduca", "3"});
  ASSERT_EQ(s.status, 0) << s.out;
  EXPECT_THAT(s.out, HasSubstr("con 4 paquetes;"));
  EXPECT_THAT(s.out, HasSubstr("Clave pública: " + publica));
  const std::string firma = Leer(www + "/updater.txt.sig");
  // The line holds digest, size and URL, and the 4 is the length of MAPA. With the newlines at
  // both ends, nothing extra can stand on the line unnoticed.
  EXPECT_THAT(firma, HasSubstr("\npaquete " + std::string("ae011b6f484ea6218234d8103c3e93f65cdf98694d86effaab16a202ca355d0a") +
                                   " 4 http://h:1/paquetes/4/7.map\n"));

  // The remaining validity, and a warning (status 1) when less is left than a monitoring job asks.
  s = Publicar({"comprobar", publica, www, "--dias", "2"});
  EXPECT_EQ(s.status, 0) << s.out;
  EXPECT_THAT(s.out, HasSubstr("Correcto: 4 paquetes firmados; la firma caduca el "));
  // Three days less the moments since signing.
  EXPECT_THAT(s.out, MatchesRegex(".*\\(UTC\\): quedan [23] días\\.\n"));
  // Seven days are more than the three the signature was given, so the warning is due whichever
  // way the remainder rounds.
  s = Publicar({"comprobar", publica, www, "--dias", "7"});
  EXPECT_EQ(s.status, 1) << s.out;
  EXPECT_THAT(s.out, MatchesRegex(".*quedan [23] días\\. Se pidieron al menos 7 días: fírmela de nuevo.*"));

  // The file grows from 4 bytes to 5 after signing, so the size alone gives it away.
  Escribir(www + "/paquetes/5/LEEME.txt", "hola!");
  // The first key of the comma-separated list signed nothing. The command must go on to the
  // second, and the failure must then come from the changed package and not from the signature.
  s = Publicar({"comprobar", Clave("otra") + "," + publica, www});
  EXPECT_EQ(s.status, 1);
  EXPECT_THAT(s.out, HasSubstr("http://h:1/paquetes/5/LEEME.txt: " + www +
                               "/paquetes/5/LEEME.txt no coincide con su firma: tiene 5 bytes en lugar de 4"));
  // Only the damaged package may be reported; both copies of 7.map are intact.
  EXPECT_THAT(s.out, Not(HasSubstr("7.map:")));
  std::filesystem::remove(www + "/paquetes/4/7.map");
  s = Publicar({"firmar", Ruta("k"), www});
  EXPECT_EQ(s.status, 1);
  EXPECT_THAT(s.out, HasSubstr("No se firmó nada: el paquete de http://h:1/paquetes/4/7.map no está en la carpeta"));
  // A package missing from the folder has to be noticed before the signature file is opened for
  // writing, so the earlier signature stays byte for byte.
  EXPECT_EQ(Leer(www + "/updater.txt.sig"), firma);
}

TEST_F(PublicarTest, RotarChainsTheKeysAndFirmarSignsOnlyWithTheLast) {
  const std::string k1 = Clave("k1");
  Escribir(Ruta("7.map"), "MAPA");
  const std::string www = Ruta("www");
  ASSERT_EQ(Publicar({"nueva", www, "4", "http://h:1", Ruta("7.map")}).status, 0);
  ASSERT_EQ(Publicar({"firmar", Ruta("k1"), www}).status, 0);
  Clave("otra");
  // This key is valid but did not sign the release. Letting it name a successor would hand the
  // release to a stranger, so neither the new key nor a chain may appear.
  prueba::Salida s = Publicar({"rotar", Ruta("otra"), Ruta("k2"), www});
  EXPECT_EQ(s.status, 1);
  EXPECT_THAT(s.out, HasSubstr("no es la que firmó"));
  EXPECT_FALSE(std::filesystem::exists(Ruta("k2")));
  EXPECT_FALSE(std::filesystem::exists(www + "/updater.claves"));

  s = Publicar({"rotar", Ruta("k1"), Ruta("k2"), www});
  ASSERT_EQ(s.status, 0) << s.out;
  // The public key comes first in the output, and its 44 characters end before the newline.
  const std::string k2 = s.out.substr(0, 44);
  EXPECT_THAT(s.out, MatchesRegex("[A-Za-z0-9+/]{43}=\nClave nueva añadida a .*updater.claves. Firme desde ahora con "
                                  "ella: publicar firmar .*k2 .*www\n"));
  const std::string cadena = Leer(www + "/updater.claves");
  // A chain line holds the new public key and a signature. An Ed25519 signature is 64 bytes: 86
  // base64 characters and two of padding.
  EXPECT_THAT(cadena, MatchesRegex("clave [A-Za-z0-9+/]{43}= [A-Za-z0-9+/]{86}==\n"));
  EXPECT_TRUE(cadena.starts_with("clave " + k2 + " ")) << cadena;
  // The manifest signed before the rotation lacks the chain.
  s = Publicar({"comprobar", k1, www});
  EXPECT_EQ(s.status, 1);
  EXPECT_THAT(s.out, HasSubstr("no lleva la cadena de claves de updater.claves"));

  // The picture covers the key files as well as the release, so a refusal that leaves a stray k3
  // or touches k1 is caught too.
  const auto antes = prueba::FotoDeCarpeta(dir.path());
  // After a rotation the old key can neither sign nor rotate again. The third case uses the right
  // key but names an existing file as the new one, which would destroy that key.
  const std::pair<std::vector<std::string>, std::string> rechazos[] = {
      {{"firmar", Ruta("k1"), www}, "no es la última de la cadena"},
      {{"rotar", Ruta("k1"), Ruta("k3"), www}, "no es la última de la cadena"},
      {{"rotar", Ruta("k2"), Ruta("k1"), www}, "ya existe; no se sobrescribe"},
  };
  for (const auto& [args, motivo] : rechazos) {
    s = Publicar(args);
    EXPECT_EQ(s.status, 1) << motivo;
    EXPECT_THAT(s.out, HasSubstr(motivo));
    EXPECT_EQ(prueba::FotoDeCarpeta(dir.path()), antes) << motivo;
  }

  s = Publicar({"firmar", Ruta("k2"), www});
  ASSERT_EQ(s.status, 0) << s.out;
  EXPECT_THAT(s.out, HasSubstr("con 1 paquete y la cadena de 1 clave de updater.claves;"));
  // The chain file goes into the manifest unchanged, between the header and the list line.
  EXPECT_THAT(Leer(www + "/updater.txt.sig"), HasSubstr("valdoria-firma 1\n" + cadena + "lista "));
  // Checked as a player with either key would check it.
  for (const std::string& publica : {k1, k2}) EXPECT_EQ(Publicar({"comprobar", publica, www}).status, 0) << publica;

  ASSERT_EQ(Publicar({"rotar", Ruta("k2"), Ruta("k3"), www}).status, 0);
  ASSERT_EQ(Publicar({"firmar", Ruta("k3"), www}).status, 0);
  // A player who knows only k1 reaches the signer in two steps, k1 to k2 and k2 to k3.
  EXPECT_EQ(Publicar({"comprobar", k1, www}).status, 0);
  // A chain file that is broken stops both commands.
  std::string rota = Leer(www + "/updater.claves");
  // In the second line the signature starts at offset 51: "clave " is 6 characters, the key 44,
  // and a space. Counting 60 from the newline lands on offset 59, the ninth character of the
  // signature. Replacing a whole group of four keeps the length and the base64 valid, so only
  // verifying the signature can find the damage.
  rota.replace(rota.find('\n') + 60, 4, "AAAA");
  Escribir(www + "/updater.claves", rota);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"firmar", Ruta("k3"), www},
                                               std::vector<std::string>{"rotar", Ruta("k3"), Ruta("k4"), www}}) {
    s = Publicar(args);
    EXPECT_EQ(s.status, 1);
    EXPECT_THAT(s.out, HasSubstr("updater.claves"));
  }
  // The chain has to be checked before the new key is written, or a failed rotation would leave a
  // key behind.
  EXPECT_FALSE(std::filesystem::exists(Ruta("k4")));
}

TEST_F(PublicarTest, NuevaRefusesAndChangesNothing) {
  Escribir(Ruta("7.map"), "MAPA");
  // Same bytes as 7.map, so the refusal below can only come from the name. This needs a file
  // system that tells upper from lower case.
  Escribir(Ruta("7.MAP"), "MAPA");
  Escribir(Ruta("otro/7.map"), "MAPB");
  Escribir(Ruta("a b.map"), "x");
  const std::string www = Ruta("www");
  ASSERT_EQ(Publicar({"nueva", www, "4", "http://h:1", Ruta("7.map")}).status, 0);
  // Left by an earlier try at release 5 that never reached the list.
  Escribir(www + "/paquetes/5/7.map", "MAPA");
  const auto antes = prueba::FotoDeCarpeta(www);
  // Each row is what follows `nueva` and the folder. The last listed version is 4, so 4 itself
  // fails as well as 3. The '#' in a base URL and the space in a package name are separators in
  // the list and in the manifest. The last row offers MAPB where paquetes/5/7.map already holds
  // MAPA.
  const std::pair<std::vector<std::string>, const char*> casos[] = {
      {{"4", "http://h:1", Ruta("7.map")}, "no es mayor que la versión 4"},
      {{"3", "http://h:1", Ruta("7.map")}, "no es mayor"},
      {{"05", "http://h:1", Ruta("7.map")}, "no es un número entero"},
      {{"5.5", "http://h:1", Ruta("7.map")}, "no es un número entero"},
      {{"5", "ftp://h:1", Ruta("7.map")}, "debe empezar por http://"},
      {{"5", "http://h:1/#", Ruta("7.map")}, "debe empezar por http://"},
      {{"5", "http://h:1", Ruta("a b.map")}, "no vale"},
      {{"5", "http://h:1", Ruta("falta.map")}, "no existe"},
      {{"5", "http://h:1", Ruta("7.map"), Ruta("otro/7.map")}, "se nombró dos veces"},
      {{"5", "http://h:1", Ruta("7.map"), Ruta("7.MAP")}, "Los paquetes 7.map y 7.MAP solo se distinguen por mayúsculas"},
      {{"5", "http://h:1", Ruta("otro/7.map")}, "con otro contenido"},
  };
  for (const auto& [args, motivo] : casos) {
    std::vector<std::string> todo = {"nueva", www};
    todo.insert(todo.end(), args.begin(), args.end());
    prueba::Salida s = Publicar(todo);
    EXPECT_EQ(s.status, 1) << motivo;
    EXPECT_THAT(s.out, HasSubstr(motivo));
    // Checked after each row, so a partial write is pinned to the row that caused it, even one
    // where an earlier package was acceptable and a later one was not.
    EXPECT_EQ(prueba::FotoDeCarpeta(www), antes) << motivo;
  }
  // Three fields, so version 5 has no URL. The list must be refused as it stands, though version 6
  // would be acceptable by number.
  Escribir(www + "/updater.txt", "4#http://h:1/paquetes/4/7.map#5");
  EXPECT_THAT(Publicar({"nueva", www, "6", "http://h:1", Ruta("7.map")}).out, HasSubstr("no tiene la forma"));
}

// Status 2 is kept for a malformed command line, apart from the 1 of a command that was understood
// and refused.
TEST_F(PublicarTest, WrongUsageIsStatus2) {
  // The rows cover missing arguments, an option without its value, a negative number of days, an
  // unknown command, and each of --caduca and --dias given to the command that takes the other.
  // The test creates none of the files named, so usage has to be judged before they are looked at.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"claves"}, {"firmar", "k"}, {"firmar", "k", "w", "--caduca"}, {"firmar", "k", "w", "--dias", "3"},
           {"firmar", "k", "w", "--caduca", "-3"}, {"nueva", "w", "4", "http://h"}, {"comprobar", "p"},
           {"comprobar", "p", "w", "--caduca", "3"}, {"comprobar", "p", "w", "--dias"}, {"rotar", "k", "w"},
           {"borrar", "x"}}) {
    prueba::Salida s = Publicar(args);
    EXPECT_EQ(s.status, 2);
    // Every subcommand with what it does.
    for (const char* line : {"publicar claves PRIVADA   ", "publicar nueva CARPETA VERSION URL_BASE PAQUETE...\n   ",
                             "publicar firmar PRIVADA CARPETA [--caduca DÍAS]\n   ", "publicar rotar VIEJA NUEVA CARPETA   ",
                             "publicar comprobar PUBLICA CARPETA [--dias DÍAS]\n   "}) {
      EXPECT_THAT(s.out, HasSubstr(line));
    }
  }
}

}  // namespace
}  // namespace updater::release
