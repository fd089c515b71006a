/*
 * Checks Val and CInt against tables of inputs with exact results, then against inputs that must
 * throw ErrorActualizacion. The rows sit on the borders of the rules: where reading stops, where a
 * hexadecimal or octal value turns negative, and where rounding leaves 16 bits.
 */
#include "updater/NumberReading.h"

#include <gtest/gtest.h>

#include <cmath>

#include "updater/ErrorActualizacion.h"

namespace updater {
namespace {

struct ValCase {
  const char* text;
  double value;
};

TEST(Val, ReadsTheNumberAtTheStart) {
  // The sign of a &H row follows from its value, not its digit count: &H0000FFFF is -1 like
  // &HFFFF, while &H10000 stays 65536. An exponent without digits, as in 1e+, is dropped and the 1
  // kept.
  const ValCase cases[] = {
      {"", 0},           {"7", 7},          {"7abc", 7},         {"abc", 0},
      {" 12", 12},       {"1 2", 12},       {"\t1\n2", 12},      {"12\r", 12},
      {"\r12", 0},       {"12.5", 12.5},    {"-3", -3},          {"+4", 4},
      {"-", 0},          {".5", 0.5},       {"-.25", -0.25},     {"1.2.3", 1.2},
      {"1,5", 1},        {"1e3", 1000},     {"1E+2", 100},       {"25e-1", 2.5},
      {"1D2", 100},      {"1d-1", 0.1},     {"1e", 1},           {"1e+", 1},
      {"1ex", 1},        {"&H1F", 31},      {"&hff", 255},       {"&HFFFF", -1},
      {"&H8000", -32768}, {"&H10000", 65536}, {"&HFFFFFFFF", -1}, {"&H0000FFFF", -1},
      {"&O17", 15},      {"&o177777", -1},  {"&H", 0},           {"&HG", 0},
      {"&X1", 0},        {"& H 1 0", 16},   {"0012", 12},        {"1e-400", 0},
      {"#", 0},          {"3#x", 3},
  };
  for (const ValCase& c : cases) {
    EXPECT_EQ(Val(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(Val, OverflowIsAFailure) {
  EXPECT_THROW(Val("&H100000000"), ErrorActualizacion);
  EXPECT_THROW(Val("&O77777777777"), ErrorActualizacion);
  EXPECT_THROW(Val("1e400"), ErrorActualizacion);
  EXPECT_THROW(Val(std::string(400, '9')), ErrorActualizacion);
  // Octal 37777777777 is 0xFFFFFFFF, the largest value accepted, so it reads as -1 instead of
  // throwing.
  EXPECT_EQ(Val("&O37777777777"), -1);
}

TEST(CInt, RoundsHalvesToEven) {
  const std::pair<double, int16_t> cases[] = {
      {0.5, 0},   {1.5, 2},     {2.5, 2},         {-0.5, 0},       {-1.5, -2},     {-2.5, -2},
      {12.4, 12}, {12.6, 13},   {13.5, 14},       {32767.4, 32767}, {-32768.5, -32768},
      {-0.0, 0},
  };
  for (auto [v, expected] : cases) EXPECT_EQ(CInt(v), expected) << v;
}

TEST(CInt, OutsideSixteenBitsIsAFailure) {
  // The range applies after rounding: 32767.5 ties to the even 32768 and fails, while -32768.5
  // ties to -32768 and passes above.
  const double outside[] = {32767.5, 32768.0, -32769.0, -32768.6, 1e300, HUGE_VAL, -HUGE_VAL, std::nan("")};
  for (double v : outside) {
    EXPECT_THROW(CInt(v), ErrorActualizacion) << v;
  }
}

}  // namespace
}  // namespace updater
