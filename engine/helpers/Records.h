// Records shared with the game client: laid out in the client's memory exactly as the type library
// declares them (little-endian, no padding beyond what is listed). The asserts pin every offset.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvane3 {

// Embedded at the start of PARTVERTEX and Particle, so its 12 bytes and 4-byte alignment matter
// there too: aligning it to 16 would move rhw from 12 to 16.
struct qvVECTOR {
  float x;
  float y;
  float z;
};

struct qvVECTOR2 {
  float x;
  float y;
};

// Five floats with 4-byte alignment give an array stride of 20; a 16-byte alignment would raise it
// to 32.
struct AUDT {
  float hs[4];
  float h;
};

struct PARTVERTEX {
  qvVECTOR v;
  float rhw;
  float Tamanio;
  // Signed, so a colour whose top byte is 0x80 or more is negative and >> fills with ones; convert
  // to uint32_t before taking channels out.
  int32_t color;
  float tu;
  float tv;
};

// Shares field names with ParticleStream but not their order: here the spd pair comes before the
// acc pair, there it comes after. Copy between the two by name, not as a block.
struct Particle {
  qvVECTOR Pos;
  float spdX;
  float spdY;
  float accX;
  float accY;
  float size;
  float progress;
  float progress_factor;
  float alpha;
  float alpha_factor;
  int32_t color;
  // Two single bytes and the 16-bit i fill offsets 52 to 55 exactly, which puts nace at 56 without
  // padding. Widening one of them moves the fields after it.
  uint8_t viva;
  uint8_t j;
  int16_t i;
  int32_t nace;
  int32_t muere;
};

// Fields run in groups whose sizes keep each one aligned: 24 floats end at 96, two colours at 104,
// four 16-bit values at 112, two 32-bit values at 120 and five bytes at 125.
struct ParticleStream {
  float VarZ;
  float accX;
  float accY;
  float spdX;
  float spdY;
  float alpha_factor;
  float rnd_alpha_factor;
  float rnd_x;
  float rnd_y;
  float trig_factor;
  float RandomLife;
  float mod_timer;
  float AlphaInicial;
  float RedInicial;
  float GreenInicial;
  float BlueInicial;
  float RedFinal;
  float GreenFinal;
  float BlueFinal;
  float size;
  float offset_x;
  float offset_y;
  float progress_factor;
  float fricc;
  int32_t StartColor;
  int32_t EndColor;
  int16_t NumOfParticles;
  int16_t texture;
  int16_t life;
  int16_t vida;
  int32_t tipo;
  int32_t CantidadAEmitir;
  uint8_t alpha_coseno;
  // One byte here, while the field of the same name in Particle has 32 bits.
  uint8_t muere;
  uint8_t line;
  uint8_t crece;
  uint8_t blend_mode;
  // Valid indices are 0 to 254. The array starts at the odd offset 125, which bytes allow, and
  // ends at 380, a multiple of 4, so no tail padding follows.
  uint8_t byte_offset[255];
};

// The size checks catch what offsets cannot: a field appended at the end, or tail padding, would
// change the stride of an array while every listed offset still held.
static_assert(sizeof(qvVECTOR) == 12);
static_assert(offsetof(qvVECTOR, x) == 0 && offsetof(qvVECTOR, y) == 4 && offsetof(qvVECTOR, z) == 8);
static_assert(sizeof(qvVECTOR2) == 8);
static_assert(offsetof(qvVECTOR2, x) == 0 && offsetof(qvVECTOR2, y) == 4);
static_assert(sizeof(AUDT) == 20);
static_assert(offsetof(AUDT, hs) == 0 && offsetof(AUDT, h) == 16);

static_assert(sizeof(PARTVERTEX) == 32);
static_assert(offsetof(PARTVERTEX, v) == 0 && offsetof(PARTVERTEX, rhw) == 12);
static_assert(offsetof(PARTVERTEX, Tamanio) == 16 && offsetof(PARTVERTEX, color) == 20);
static_assert(offsetof(PARTVERTEX, tu) == 24 && offsetof(PARTVERTEX, tv) == 28);

// Element n of a Particle array starts at 64 x n, so the third one lies at byte 128.
static_assert(sizeof(Particle) == 64);
static_assert(offsetof(Particle, Pos) == 0 && offsetof(Particle, spdX) == 12);
static_assert(offsetof(Particle, spdY) == 16 && offsetof(Particle, accX) == 20);
static_assert(offsetof(Particle, accY) == 24 && offsetof(Particle, size) == 28);
static_assert(offsetof(Particle, progress) == 32 && offsetof(Particle, progress_factor) == 36);
static_assert(offsetof(Particle, alpha) == 40 && offsetof(Particle, alpha_factor) == 44);
static_assert(offsetof(Particle, color) == 48 && offsetof(Particle, viva) == 52);
static_assert(offsetof(Particle, j) == 53 && offsetof(Particle, i) == 54);
static_assert(offsetof(Particle, nace) == 56 && offsetof(Particle, muere) == 60);

// These checks see positions and not types: turning an int32_t field into a float would still
// compile, so a change of type needs its own care.
static_assert(sizeof(ParticleStream) == 380);
static_assert(offsetof(ParticleStream, VarZ) == 0 && offsetof(ParticleStream, accX) == 4);
static_assert(offsetof(ParticleStream, accY) == 8 && offsetof(ParticleStream, spdX) == 12);
static_assert(offsetof(ParticleStream, spdY) == 16 && offsetof(ParticleStream, alpha_factor) == 20);
static_assert(offsetof(ParticleStream, rnd_alpha_factor) == 24 && offsetof(ParticleStream, rnd_x) == 28);
static_assert(offsetof(ParticleStream, rnd_y) == 32 && offsetof(ParticleStream, trig_factor) == 36);
static_assert(offsetof(ParticleStream, RandomLife) == 40 && offsetof(ParticleStream, mod_timer) == 44);
static_assert(offsetof(ParticleStream, AlphaInicial) == 48 && offsetof(ParticleStream, RedInicial) == 52);
static_assert(offsetof(ParticleStream, GreenInicial) == 56 && offsetof(ParticleStream, BlueInicial) == 60);
static_assert(offsetof(ParticleStream, RedFinal) == 64 && offsetof(ParticleStream, GreenFinal) == 68);
static_assert(offsetof(ParticleStream, BlueFinal) == 72 && offsetof(ParticleStream, size) == 76);
static_assert(offsetof(ParticleStream, offset_x) == 80 && offsetof(ParticleStream, offset_y) == 84);
static_assert(offsetof(ParticleStream, progress_factor) == 88 && offsetof(ParticleStream, fricc) == 92);
static_assert(offsetof(ParticleStream, StartColor) == 96 && offsetof(ParticleStream, EndColor) == 100);
static_assert(offsetof(ParticleStream, NumOfParticles) == 104 && offsetof(ParticleStream, texture) == 106);
static_assert(offsetof(ParticleStream, life) == 108 && offsetof(ParticleStream, vida) == 110);
static_assert(offsetof(ParticleStream, tipo) == 112 && offsetof(ParticleStream, CantidadAEmitir) == 116);
static_assert(offsetof(ParticleStream, alpha_coseno) == 120 && offsetof(ParticleStream, muere) == 121);
static_assert(offsetof(ParticleStream, line) == 122 && offsetof(ParticleStream, crece) == 123);
static_assert(offsetof(ParticleStream, blend_mode) == 124 && offsetof(ParticleStream, byte_offset) == 125);

}  // namespace orvane3
