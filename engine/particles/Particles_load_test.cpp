// Runs in a process of its own: the size limit must be seen before anything sets it.
#include <gtest/gtest.h>

#include "engine/particles/Particles.h"

namespace orvane3 {
namespace {

TEST(ParticlesAtLoad, SizeLimitIsZeroBeforeInit) {
  ParticleStream stream{};
  stream.NumOfParticles = 2;
  stream.mod_timer = 1.0f;
  Particle particles[3]{};
  const float positions[3][2] = {{5.0f, 5.0f}, {-1.0f, 5.0f}, {0.0f, 3.0f}};
  for (int k = 0; k < 3; ++k) {
    particles[k].Pos = {positions[k][0], positions[k][1], 0.0f};
    particles[k].size = 9.0f;
    particles[k].nace = 0;
    particles[k].muere = 100;
  }
  PARTVERTEX vertices[3]{};
  const qvVECTOR2 emitter{0.0f, 0.0f}, offset{0.0f, 0.0f};
  int32_t counter = -1;
  // Sizes become 0, so only a vertex with both coordinates above 0 counts.
  EXPECT_EQ(Update_Particles(particles, vertices, 0.0f, &emitter, &stream, &offset, &counter, 50), 1);
  for (const Particle& p : particles) EXPECT_EQ(p.size, 0.0f);
  EXPECT_EQ(vertices[0].v.x, 5.0f);
}

}  // namespace
}  // namespace orvane3
