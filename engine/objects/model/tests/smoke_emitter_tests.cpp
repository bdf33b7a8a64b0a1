// The smoke emitter: emission by rate, lifetime, motion, growth and fade, the particle
// cap, repeatability with a seed, hostile parameters, and its sprites on the device.
#include "engine/objects/model/smoke_emitter.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/objects/model/tests/instance_test_support.h"

namespace zarv::engine {
using namespace zarv::platform;

namespace {

// Emits 10 particles a second that live 2 seconds and move up at 1 from (5, 0, 0). They are born
// 0.2 big and 0.8 opaque and grow 0.5 a second. The seed makes the random speed spread repeatable.
TPartikelemitter Emitter(uint32_t seed) {
  TPartikelemitter emitter(seed);
  emitter.EmissionRate = 10;
  emitter.Lifetime = 2;
  emitter.Velocity = Vector3f{0, 1, 0};
  emitter.EmissionPoint = Vector3f{5, 0, 0};
  emitter.SpeedVariation = 0.5f;
  emitter.Damping = 1;
  emitter.BirthSize = 0.2f;
  emitter.SizeGrowth = 0.5f;
  emitter.BirthOpacity = 0.8f;
  return emitter;
}

// At 10 a second, ten 0.1 s steps give 10 particles. After two more seconds, particles older than
// the 2 s lifetime are retired, so about 20 remain.
TEST(SmokeEmitterTest, EmitsAtTheRateAndRetiresAfterTheLifetime) {
  TPartikelemitter emitter = Emitter(1);
  for (int i = 0; i < 10; ++i) emitter.Step(0.1f);  // one second
  EXPECT_EQ(emitter.Particles.size(), 10u);
  for (int i = 0; i < 20; ++i) emitter.Step(0.1f);  // steady state: two seconds of particles
  EXPECT_NEAR(static_cast<double>(emitter.Particles.size()), 20.0, 1.0);
  emitter.EmissionRate = 0;
  // 21 steps are 2.1 s, longer than the lifetime, so even the last particle born is gone.
  for (int i = 0; i < 21; ++i) emitter.Step(0.1f);
  EXPECT_TRUE(emitter.Particles.empty());
}

// One 1 s step traced: velocity y 1 is damped by 0.5 to 0.5, then gravity subtracts 9.81, giving
// -9.31. The position moves by that new velocity, from y 0 to -9.31. Size grows to 0.2 + 0.5*1,
// and opacity falls linearly to 0.8 * (1 - 1/2) = 0.4.
TEST(SmokeEmitterTest, ParticlesMoveGrowAndFade) {
  TPartikelemitter emitter = Emitter(3);
  emitter.SpeedVariation = 0;
  emitter.Gravity = 1;
  emitter.Damping = 0.5f;
  emitter.Step(0.1f);  // emits one particle at the end of the step
  ASSERT_EQ(emitter.Particles.size(), 1u);
  const TPartikel born = emitter.Particles[0];
  EXPECT_EQ(born.Position.x, 5);
  EXPECT_FLOAT_EQ(born.Size, 0.2f);
  EXPECT_FLOAT_EQ(born.Opacity, 0.8f);
  emitter.EmissionRate = 0;
  emitter.Step(1);
  const TPartikel& later = emitter.Particles[0];
  // Velocity halved, then 9.81 m/s pulled down over one second.
  EXPECT_FLOAT_EQ(later.Velocity.y, 0.5f - 9.81f);
  EXPECT_FLOAT_EQ(later.Position.y, 0.5f - 9.81f);
  EXPECT_FLOAT_EQ(later.Size, 0.2f + 0.5f);
  EXPECT_FLOAT_EQ(later.Opacity, 0.4f);  // half its life gone
}

// The same seed gives identical particles, and seed 8 must differ in at least one x velocity.
// Every x velocity stays within SpeedVariation 0.5.
TEST(SmokeEmitterTest, SameSeedSameParticlesOtherSeedOthers) {
  TPartikelemitter first = Emitter(7), second = Emitter(7), other = Emitter(8);
  for (int i = 0; i < 15; ++i) {
    first.Step(1.0f / 30);
    second.Step(1.0f / 30);
    other.Step(1.0f / 30);
  }
  ASSERT_EQ(first.Particles.size(), second.Particles.size());
  ASSERT_FALSE(first.Particles.empty());
  bool differs = false;
  for (size_t i = 0; i < first.Particles.size(); ++i) {
    EXPECT_EQ(first.Particles[i].Position.x, second.Particles[i].Position.x);
    EXPECT_EQ(first.Particles[i].Velocity.z, second.Particles[i].Velocity.z);
    differs = differs || first.Particles[i].Velocity.x != other.Particles[i].Velocity.x;
    // The spread stays within the speed variation.
    EXPECT_LE(std::fabs(first.Particles[i].Velocity.x), 0.5f);
  }
  EXPECT_TRUE(differs);
}

// A rate of 1e30 is capped at DefaultMaxParticles, and with a 100 s lifetime a second step stays
// at the cap. A NaN rate, a negative lifetime, and a NaN or negative time step each emit nothing.
// NaN damping, gravity and growth still leave finite positions and sizes.
TEST(SmokeEmitterTest, AtMostTheCapAndHostileParametersChangeNothingBadly) {
  TPartikelemitter emitter = Emitter(1);
  emitter.EmissionRate = 1e30f;
  emitter.Lifetime = 100;
  emitter.Step(1);
  EXPECT_EQ(emitter.Particles.size(), TPartikelemitter::DefaultMaxParticles);
  emitter.Step(1);
  EXPECT_EQ(emitter.Particles.size(), TPartikelemitter::DefaultMaxParticles);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TPartikelemitter hostile = Emitter(1);
  hostile.EmissionRate = nan;
  hostile.Step(1);
  EXPECT_TRUE(hostile.Particles.empty());
  hostile.EmissionRate = 10;
  hostile.Lifetime = -1;
  hostile.Step(1);
  EXPECT_TRUE(hostile.Particles.empty());
  hostile.Lifetime = 2;
  hostile.Step(nan);
  hostile.Step(-1);
  EXPECT_TRUE(hostile.Particles.empty());
  hostile.Damping = nan;
  hostile.Gravity = nan;
  hostile.SizeGrowth = nan;
  hostile.Step(1);
  ASSERT_FALSE(hostile.Particles.empty());
  hostile.Step(0.5f);
  for (const TPartikel& particle : hostile.Particles) {
    EXPECT_TRUE(std::isfinite(particle.Position.y));
    EXPECT_TRUE(std::isfinite(particle.Size));
  }
}

class SmokeDrawTest : public InstanceTest {};

// Two particles are drawn in one call with 12 indices, six per camera-facing quad, with alpha
// blending on and z-writes off. Afterwards the device is back to blending off and z-writes on. The
// smoke texture is loaded as texture\rauch.tga.
TEST_F(SmokeDrawTest, SpritesFaceTheCameraWithTheSmokeTexture) {
  WriteFile("texture\\rauch.tga", rendertest::SolidBmp(2, 2, 0xFFFFFF));
  TPartikelemitter emitter = Emitter(1);
  emitter.Colour = 0xFF204060;
  emitter.Step(0.1f);
  emitter.Step(0.1f);
  ASSERT_EQ(emitter.Particles.size(), 2u);
  context_.D3DDevice->BeginScene();
  emitter.Render(context_);
  context_.D3DDevice->EndScene();
  ASSERT_EQ(recording_->Draws.size(), 1u);
  EXPECT_EQ(recording_->Draws[0].Indices.size(), 12u);
  EXPECT_EQ(recording_->Draws[0].State.Render(D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(recording_->Draws[0].State.Render(D3DRS_ZWRITEENABLE), 0u);
  EXPECT_GE(context_.TextureManager->FindTexture("texture\\rauch.tga"), 0);
  // Afterwards mesh drawing finds its states again.
  EXPECT_EQ(context_.D3DDevice->State().Render(D3DRS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(context_.D3DDevice->State().Render(D3DRS_ZWRITEENABLE), 1u);
}

// While SmokeDisplayEnabled is false, the instance neither steps nor draws its smoke, giving no
// particles and three draws. Once enabled, one frame at 20 a second gives 2 particles and one more
// draw. The flag is cleared again at the end.
TEST_F(SmokeDrawTest, InstanceStepsAndDrawsItsSmokeOnlyWhenTheHostShowsSmoke) {
  ASSERT_TRUE(
      LoadInstance("[mesh]\r\nhouse.z3d\r\n[smoke]"
                   "\r\n0\r\n0\r\n3\r\n0\r\n0\r\n1\r\n1\r\n0\r\n20\r\n3\r\n1\r\n0\r\n0.1\r\n0.1\r\n"
                   "0.5\r\n0\r\n0.5\r\n0.5\r\n0.5\r\n",
                   {}));
  Frame();
  EXPECT_TRUE(instance_->SmokeInsts[0]->Emitter.Particles.empty());
  EXPECT_EQ(recording_->Draws.size(), 3u);
  context_.SmokeDisplayEnabled = true;
  recording_->Draws.clear();
  Frame();
  EXPECT_EQ(instance_->SmokeInsts[0]->Emitter.Particles.size(), 2u);  // 20 a second for 100 ms
  EXPECT_EQ(recording_->Draws.size(), 4u);
  context_.SmokeDisplayEnabled = false;
}

}  // namespace
}  // namespace zarv::engine
