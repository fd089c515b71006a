/*
 * Exercises RegistryFile in memory: parsing and writing back, lookups that ignore case, the order
 * of keys after edits, and the refusal of malformed input. Written text and key lists are compared
 * whole, so a change in blank lines, spelling or order makes a test fail.
 */
#include "platform/com/RegistryFile.h"

#include <gtest/gtest.h>

namespace {

using platform::RegistryFile;

// Already in the form Serialize writes (LF endings, one blank line before a key), because the
// first test compares the output with it byte for byte. "Bytes" spans two lines to exercise
// continuation.
constexpr const char* kSample =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_CLASSES_ROOT\\CLSID]\n"
    "\n"
    "[HKEY_CLASSES_ROOT\\CLSID\\{1}]\n"
    "@=\"Uno \\\"entre comillas\\\"\"\n"
    "\"Ruta\"=\"C:\\\\Juegos\\\\a.dll\"\n"
    "\"Cuenta\"=dword:00000010\n"
    "\"Bytes\"=hex:01,02,\\\n"
    "  03,04\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Otro]\n"
    "@=\"\"\n";

TEST(RegistryFile, ParsesAndWritesTheSameText) {
  RegistryFile reg;
  std::string error;
  ASSERT_TRUE(reg.Parse(kSample, &error)) << error;
  EXPECT_EQ(reg.Serialize(), kSample);
  EXPECT_EQ(reg.GetValue("hkey_classes_root\\clsid\\{1}", ""), "Uno \"entre comillas\"");
  EXPECT_EQ(reg.GetValue("HKEY_CLASSES_ROOT\\CLSID\\{1}", "ruta"), "C:\\Juegos\\a.dll");
  EXPECT_FALSE(reg.GetValue("HKEY_CLASSES_ROOT\\CLSID\\{1}", "Cuenta").has_value());  // not a string
  // An empty string is a value: the result must be "" and not nullopt.
  EXPECT_EQ(reg.GetValue("HKEY_CURRENT_USER\\Software\\Otro", ""), "");
}

TEST(RegistryFile, AcceptsByteOrderMarkCarriageReturnsAndRepeatedSections) {
  RegistryFile reg;
  ASSERT_TRUE(reg.Parse("\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
                        "[HKEY_CLASSES_ROOT\\A]\r\n\"x\"=\"1\"\r\n\r\n[hkey_classes_root\\a]\r\n"
                        "\"X\"=\"2\"\r\n@=\"d\"\r\n"));
  // "X" takes over the position of "x" along with its value, while the section keeps the spelling
  // of its first header. The default value came later, so it stays second.
  EXPECT_EQ(reg.Serialize(),
            "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\A]\n\"X\"=\"2\"\n@=\"d\"\n");
  // Parse clears the earlier content first, so key A must be gone from the same object.
  EXPECT_TRUE(reg.Parse(""));
  EXPECT_TRUE(reg.keys().empty());
}

TEST(RegistryFile, RejectsTextOutsideTheFormat) {
  const std::string header = "Windows Registry Editor Version 5.00\n";
  // The bodies fail at different checks of Parse. "[-" and "=-" are the format's deletion forms,
  // which this parser refuses; "a\\nb" reaches it as a backslash and an 'n', an escape that
  // Unquote does not accept.
  for (std::string body : {
           std::string("REGEDIT4\n"),
           header + "@=\"sin clave\"\n",
           header + "[HKEY_CLASSES_ROOT\\A\n",
           header + "[HKEY_CLASSES_ROOT\\\\A]\n",
           header + "[HKEY_CLASSES_ROOT\\A\\]\n",
           header + "[-HKEY_CLASSES_ROOT\\A]\n",
           header + "[CLSID\\A]\n",
           header + "[HKEY_CLASSES_ROOT\\A]\n\"x\"=-\n",
           header + "[HKEY_CLASSES_ROOT\\A]\n\"x\"=\"sin cerrar\n",
           header + "[HKEY_CLASSES_ROOT\\A]\n\"x\"=\"a\\nb\"\n",
           header + "[HKEY_CLASSES_ROOT\\A]\n\"x\"=\"a\" basura\n",
           header + "[HKEY_CLASSES_ROOT\\A]\n\"\"=\"a\"\n",
           header + "[HKEY_CLASSES_ROOT\\A]\n\"x\"=hex:01,\\\n",
           header + "[HKEY_CLASSES_ROOT\\A]\n; comentario\n",
           header + "[HKEY_CLASSES_ROOT\\A]\nx=\"1\"\n",
       }) {
    RegistryFile reg;
    std::string error;
    EXPECT_FALSE(reg.Parse(body, &error)) << body;
    EXPECT_FALSE(error.empty());
    // Several bodies have a good section before the fault, so this shows that Parse discards what
    // it had read.
    EXPECT_TRUE(reg.keys().empty());
  }
}

TEST(RegistryFile, NewKeysJoinTheirAncestorsSubtree) {
  RegistryFile reg;
  ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\CLSID\\{A}\\InprocServer32", "", "a.so"));
  ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\Otro", "", "x"));
  // The lower-case "clsid" must find the existing CLSID: no second one is made, and {B} goes in
  // ahead of Otro, with the spelling given here.
  ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\clsid\\{B}", "", "b"));
  std::vector<std::string> paths;
  for (const auto& k : reg.keys()) paths.push_back(k.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"HKEY_CLASSES_ROOT\\CLSID", "HKEY_CLASSES_ROOT\\CLSID\\{A}",
                                             "HKEY_CLASSES_ROOT\\CLSID\\{A}\\InprocServer32",
                                             "HKEY_CLASSES_ROOT\\clsid\\{B}", "HKEY_CLASSES_ROOT\\Otro"}));

  // A subtree written afresh comes back where it was.
  const std::string before = reg.Serialize();
  EXPECT_TRUE(reg.DeleteKeyTree("HKEY_CLASSES_ROOT\\CLSID\\{a}"));
  EXPECT_FALSE(reg.HasSubkeys("HKEY_CLASSES_ROOT\\CLSID\\{A}"));
  EXPECT_TRUE(reg.FindKey("HKEY_CLASSES_ROOT\\CLSID\\{B}") != nullptr);
  ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\CLSID\\{B}", "", "b"));
  // {B} has to go as well, because a new {A} is placed after the last key below CLSID; with {B}
  // still there the order would become {B}, {A}.
  EXPECT_TRUE(reg.DeleteKeyTree("HKEY_CLASSES_ROOT\\CLSID\\{B}"));
  ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\CLSID\\{A}\\InprocServer32", "", "a.so"));
  ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\clsid\\{B}", "", "b"));
  EXPECT_EQ(reg.Serialize(), before);
  EXPECT_FALSE(reg.DeleteKeyTree("HKEY_CLASSES_ROOT\\CLSID\\{C}"));

  // Recreated in place: its subkeys go, its place stays, its subkeys come back beside it.
  ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\CLSID\\{A}\\Ajeno", "", "x"));
  // One key, CLSID, stands before {A}, so the empty key returns at index 1, spelled as in this
  // call.
  ASSERT_TRUE(reg.RecreateKey("HKEY_CLASSES_ROOT\\clsid\\{a}"));
  ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\CLSID\\{A}\\InprocServer32", "", "a.so"));
  EXPECT_EQ(reg.FindKey("HKEY_CLASSES_ROOT\\CLSID\\{A}\\Ajeno"), nullptr);
  EXPECT_EQ(reg.keys()[1].path, "HKEY_CLASSES_ROOT\\clsid\\{a}");
  // Its parent is found as "clsid\{a}" at index 1, so the subkey goes in at 2 and pushes {B} to 3.
  EXPECT_EQ(reg.keys()[2].path, "HKEY_CLASSES_ROOT\\CLSID\\{A}\\InprocServer32");
  EXPECT_EQ(reg.keys()[3].path, "HKEY_CLASSES_ROOT\\clsid\\{B}");
}

TEST(RegistryFile, RefusesWhatTheFormatCannotCarry) {
  RegistryFile reg;
  EXPECT_FALSE(reg.SetValue("HKEY_CLASSES_ROOT\\A", "", "dos\nlíneas"));
  EXPECT_FALSE(reg.SetValue("HKEY_CLASSES_ROOT\\A", "a\rb", "x"));
  EXPECT_FALSE(reg.SetValue("HKEY_CLASSES_ROOT\\A\\", "", "x"));
  // The path is valid, but CreateKey adds no entry for a root, so SetValue finds no key to hold
  // the value.
  EXPECT_FALSE(reg.SetValue("HKEY_CLASSES_ROOT", "", "x"));
  EXPECT_FALSE(reg.CreateKey("CLSID\\A"));
  // None of the refused calls may leave an empty key behind.
  EXPECT_TRUE(reg.keys().empty());
  // Quotes and backslashes survive a round trip.
  ASSERT_TRUE(reg.SetValue("HKEY_CLASSES_ROOT\\A", "n\"\\", "\\\"x\\"));
  RegistryFile again;
  // The text ends in a backslash on purpose: written without doubling, it would escape the closing
  // quote and the parse would fail.
  ASSERT_TRUE(again.Parse(reg.Serialize()));
  EXPECT_EQ(again.GetValue("HKEY_CLASSES_ROOT\\A", "n\"\\"), "\\\"x\\");
}

}  // namespace
