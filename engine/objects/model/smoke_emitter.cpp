/*
 * Simulates and draws a smoke particle emitter. Step ages, moves and fades the existing particles
 * and drops those past their lifetime. It then turns the emission rate into whole new particles
 * through Emit, carrying the fraction between calls in pendingEmissions_. Emit starts each
 * particle at the emission point with the base velocity plus a random per-axis spread drawn from
 * the emitter's own generator. Render builds one camera-facing quad per particle from the current
 * view transform, draws them in one alpha-blended batch, then puts lighting, depth writes and
 * blending back to fixed defaults. Every scalar parameter that Emit and Step read passes through
 * Finite, so NaN or infinity falls back to a neutral value.
 */
#include "engine/objects/model/smoke_emitter.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/namespaces.h"
#include "engine/render/render_context.h"
#include "engine/render/texture_manager.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// Gravity scales this, so a negative Gravity makes particles rise.
constexpr float GravityAcceleration = 9.81f;
// Content values beyond these are treated as the limit, so one bad parameter cannot
// flood the emitter or overflow its arithmetic.
constexpr float MaxEmissionRate = 1.0e6f;
// With both caps, rate times seconds stays at most 1e12, far inside float range.
constexpr float MaxSeconds = 1.0e6f;

// Replaces NaN and both infinities with the fallback; finite values pass through unchanged,
// however large.
float Finite(float value, float fallback) {
  return std::isfinite(value) ? value : fallback;
}

// The field order matches SpriteFvf, which lays out position, diffuse colour and one texture
// coordinate pair in that sequence.
struct TSpriteVertex {
  Vector3f Position;
  D3DCOLOR Colour;
  Vector2f TexCoord;
};
constexpr DWORD SpriteFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

}  // namespace

// Uniform in [-1, 1). Each call advances random_, so a particle uses three draws and a fixed seed
// repeats the same spreads.
float TPartikelemitter::SpreadComponent() {
  std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
  return spread(random_);
}

// Stops early once MaxParticles is reached. With Velocity (0, 1.5, 0) and SpeedVariation 0.1, each
// axis lands within 0.1 of the base, e.g. y in [1.4, 1.6).
void TPartikelemitter::Emit(size_t count) {
  const float variation = std::fabs(Finite(SpeedVariation, 0));
  for (size_t i = 0; i < count && Particles.size() < MaxParticles; ++i) {
    TPartikel particle;
    particle.Position = EmissionPoint;
    const Vector3f spread{SpreadComponent(), SpreadComponent(), SpreadComponent()};
    particle.Velocity = Velocity + spread * variation;
    particle.Size = Finite(BirthSize, 0);
    particle.Opacity = std::clamp(Finite(BirthOpacity, 0), 0.0f, 1.0f);
    Particles.push_back(particle);
  }
}

void TPartikelemitter::Step(float seconds) {
  // Zero, negative and non-finite times return before anything changes, including the emission
  // backlog.
  if (!std::isfinite(seconds) || seconds <= 0) return;
  seconds = std::min(seconds, MaxSeconds);
  const float lifetime = Finite(Lifetime, 0);
  // Damping multiplies velocity once per call, whatever the length of seconds; its fallback of 1
  // leaves velocity alone.
  const float damping = Finite(Damping, 1);
  const float fall = GravityAcceleration * Finite(Gravity, 0) * seconds;
  const float growth = Finite(SizeGrowth, 0);
  const float birthOpacity = std::clamp(Finite(BirthOpacity, 0), 0.0f, 1.0f);
  for (TPartikel& particle : Particles) {
    particle.Age += seconds;
    particle.Velocity = particle.Velocity * damping;
    particle.Velocity.y -= fall;
    particle.Position += particle.Velocity * seconds;
    // Size and opacity are recomputed from age, not accumulated. With BirthSize 0.2, SizeGrowth
    // 0.3 and Age 2, size is 0.8. With Lifetime 4 and BirthOpacity 1, opacity is 0.5 and falls
    // linearly to 0 at the lifetime.
    particle.Size = Finite(BirthSize, 0) + growth * particle.Age;
    particle.Opacity = lifetime > 0 ? birthOpacity * std::max(0.0f, 1.0f - particle.Age / lifetime) : 0.0f;
  }
  // With lifetime 0 or less every particle goes, since each Age is already positive after the
  // increment above.
  std::erase_if(Particles, [&](const TPartikel& particle) { return particle.Age >= lifetime; });
  if (lifetime <= 0) {
    pendingEmissions_ = 0;
    return;
  }
  const float rate = std::clamp(Finite(EmissionRate, 0), 0.0f, MaxEmissionRate);
  // Fractions carry over: at rate 7 with 0.1 s steps, the backlog goes 0.7 (nothing emitted), then
  // 1.4 (one particle, 0.4 kept).
  pendingEmissions_ += rate * seconds;
  // The min keeps the unsigned subtraction from wrapping if MaxParticles was lowered below the
  // current count.
  const float room = static_cast<float>(MaxParticles - std::min(MaxParticles, Particles.size()));
  const float whole = std::floor(std::min(pendingEmissions_, room));
  // Capping the leftover at 1 stops a backlog built while the emitter was full from bursting out
  // once room appears.
  pendingEmissions_ = std::min(pendingEmissions_ - whole, 1.0f);
  Emit(static_cast<size_t>(whole));
}

void TPartikelemitter::Render(TRenderContext& context) const {
  IDirect3DDevice9* device = context.D3DDevice;
  if (!device || Particles.empty()) return;
  D3DMATRIX view;
  device->GetTransform(D3DTS_VIEW, &view);
  // The view's first two columns are the camera's right and up axes in world space.
  const Vector3f right{view.m11, view.m21, view.m31};
  const Vector3f up{view.m12, view.m22, view.m32};
  std::vector<TSpriteVertex> vertices;
  std::vector<uint16_t> indices;
  vertices.reserve(Particles.size() * 4);
  indices.reserve(Particles.size() * 6);
  const uint32_t rgb = Colour & 0xFFFFFF;
  for (const TPartikel& particle : Particles) {
    // Indices are 16-bit, so quads stop before the vertex count would pass 0xFFFF: at most 16383
    // quads, or 65532 vertices.
    if (vertices.size() + 4 > 0xFFFF) break;
    const float half = particle.Size / 2;
    // Opacity 0.5 gives lround(127.5) = 128, which goes into the top byte over Colour's RGB.
    const auto alpha = static_cast<uint32_t>(std::lround(std::clamp(particle.Opacity, 0.0f, 1.0f) * 255.0f));
    const D3DCOLOR colour = (alpha << 24) | rgb;
    // The corners run top-left, top-right, bottom-right, bottom-left with matching texture
    // coordinates. The pattern 0 1 2, 0 2 3 splits each quad into two triangles.
    const auto base = static_cast<uint16_t>(vertices.size());
    vertices.push_back({particle.Position - right * half + up * half, colour, {0, 0}});
    vertices.push_back({particle.Position + right * half + up * half, colour, {1, 0}});
    vertices.push_back({particle.Position + right * half - up * half, colour, {1, 1}});
    vertices.push_back({particle.Position - right * half - up * half, colour, {0, 1}});
    for (const uint16_t corner : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(base + corner));
  }
  IDirect3DTexture9* texture = nullptr;
  if (context.TextureManager) {
    const int32_t index = context.TextureManager->GetTexture(SpriteTexture, false, false, true, false);
    context.TextureManager->GetD3DTexture(index, texture);
  }
  // The vertices are already in world space, hence the identity world transform.
  device->SetTransform(D3DTS_WORLD, &IdentityMatrix);
  device->SetTexture(0, texture);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // Depth writes are off so overlapping translucent sprites do not hide one another; depth testing
  // is left as it was.
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Colour and alpha both multiply the texture by the vertex diffuse, so each particle's fading
  // alpha scales the texture's own alpha.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetFVF(SpriteFvf);
  TriangleBatch batch;
  batch.Vertices = reinterpret_cast<const uint8_t*>(vertices.data());
  batch.VertexStride = sizeof(TSpriteVertex);
  batch.Fvf = SpriteFvf;
  batch.MinIndex = 0;
  batch.VertexRange = static_cast<UINT>(vertices.size());
  batch.Indices = indices.data();
  batch.IndexCount = static_cast<UINT>(indices.size());
  device->DrawTriangles(batch);
  // Back to what mesh drawing expects.
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  // Unbinds the smoke texture so the next draw does not inherit it.
  device->SetTexture(0, nullptr);
}

}  // namespace zarv::engine
