/*
 * Checks lookups on one text that mixes the awkward forms, then edits from a table of texts before
 * and after, then refused edits. Edits are compared byte by byte instead of being read back, so a
 * changed line ending, indentation or neighbouring line also fails.
 */
#include "platform/ini/ProfileText.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ProfileText, GetMatchesNamesWithoutRegardToCaseAndStripsBlanks) {
  // The byte order mark touches the first header, so finding any key of INIT's first part shows
  // that it was skipped. The second "[init]" differs in case and holds a key the first lacks.
  ProfileText t(
      "\xEF\xBB\xBF[INIT]\r\nversion =  7 \t\r\n;comentario=1\r\nvacio=\r\n  [ Otros ]  \r\n Clave\t= a = b \r\n"
      "[init]\r\nsegundo=2\r\n");
  EXPECT_EQ(t.Get("init", "VERSION"), "7");
  // A key with nothing after "=" is found and empty, which is not the same as missing.
  EXPECT_EQ(t.Get("INIT", "vacio"), "");
  EXPECT_EQ(t.Get("otros", "clave"), "a = b");
  EXPECT_EQ(t.Get("INIT", "segundo"), "2");  // a repeated section still counts
  EXPECT_EQ(t.Get("INIT", ";comentario"), std::nullopt);
  EXPECT_EQ(t.Get("INIT", "Clave"), std::nullopt);
  EXPECT_EQ(t.Get("Nada", "version"), std::nullopt);
  // An empty section name does not stand for the keys above the first header.
  EXPECT_EQ(ProfileText("version=1\n").Get("", "version"), std::nullopt);  // keys before any section
}

// The texts are C strings and end at their first NUL, so a case cannot contain one.
struct SetCase {
  const char* name;
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

TEST(ProfileText, SetChangesOnlyWhatItMust) {
  // A value of " 7" keeps its blank in the file, though Get would strip it.
  const SetCase cases[] = {
      {"replace keeps indentation and spelling", "[A]\r\n  Version = 3 ; x\r\nb=1\r\n", "a", "VERSION", " 7",
       "[A]\r\n  Version= 7\r\nb=1\r\n"},
      {"add key after the section's last line", "[A]\nx=1\n\n[B]\ny=2\n", "A", "k", "v",
       "[A]\nx=1\nk=v\n\n[B]\ny=2\n"},
      {"add key to a header that ends the file", "[A]", "A", "k", "v", "[A]\r\nk=v\r\n"},
      {"add section at the end, LF file", "[A]\nx=1", "B", "k", "v", "[A]\nx=1\n[B]\nk=v\n"},
      {"new file uses CRLF", "", "INIT", "version", " 7", "[INIT]\r\nversion= 7\r\n"},
      {"BOM kept", "\xEF\xBB\xBF", "S", "k", "v", "\xEF\xBB\xBF[S]\r\nk=v\r\n"},
      {"first section of the name gets the new key", "[A]\nx=1\n[B]\n[a]\ny=2\n", "A", "k", "v",
       "[A]\nx=1\nk=v\n[B]\n[a]\ny=2\n"},
      {"key in a later section of the name is replaced there", "[A]\nx=1\n[a]\nk=old\n", "A", "k", "new",
       "[A]\nx=1\n[a]\nk=new\n"},
      {"a last line ending in a lone CR keeps its value", "[A]\nx=1\r", "A", "k", "v", "[A]\nx=1\r\nk=v\n"},
      {"comment lines are not keys", "[A]\n;k=1\n", "A", "k", "2", "[A]\n;k=1\nk=2\n"},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh text, so no edit carries over into the next.
    ProfileText t(c.before);
    ASSERT_TRUE(t.Set(c.section, c.key, c.value));
    EXPECT_EQ(t.bytes(), c.after);
  }
}

TEST(ProfileText, SetRefusesWhatWouldBreakTheFile) {
  // CR and LF are tried separately because either alone must be refused. The key of two blanks is
  // empty once trimmed, while the LF in "S\n" survives trimming and is caught by the check.
  const std::tuple<const char*, const char*, const char*> refused[] = {
      {"S", "a=b", "v"}, {"S", "a\nb", "v"}, {"S", "a\rb", "v"}, {"S", "[x", "v"}, {"S", ";x", "v"},
      {"S", "", "v"},    {"S", "  ", "v"},   {"S]", "k", "v"},   {"S\n", "k", "v"}, {"S", "k", "a\nb"},
      {"S", "k", "a\rb"},
  };
  for (auto [section, key, value] : refused) {
    ProfileText t("[S]\nk=1\n");
    EXPECT_FALSE(t.Set(section, key, value)) << section << "/" << key << "/" << value;
    // A false result is not enough: the text must also be unchanged.
    EXPECT_EQ(t.bytes(), "[S]\nk=1\n");
  }
}

}  // namespace
}  // namespace platform
