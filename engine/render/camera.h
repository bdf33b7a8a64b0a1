// The orbit camera: looks at a target from a distance, turned by a yaw and a pitch in
// degrees, optionally inside a parent frame; each frame it sets the device's view and
// projection.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/foundation/geometry.h"

namespace zarv::engine {

class TRenderContext;

// A camera a scenery object places at a reflecting surface (one per record of the object).
struct TCameraReflexion {
  float Yaw = 0;    // degrees
  float Pitch = 0;  // degrees
  uint8_t Flag = 0;
  Vector3f Target;
  float Distance = 0;
  float FieldOfView = 0;  // degrees
};

// Raised by Update on a camera that was never set up.
class ECameraError : public std::runtime_error {
 public:
  explicit ECameraError(const std::string& message) : std::runtime_error(message) {}
};

class TCamera {
 public:
  TCamera() = default;
  virtual ~TCamera() = default;
  // The frames may refer to the camera's own identity matrix, so a camera is not copied.
  TCamera(const TCamera&) = delete;
  TCamera& operator=(const TCamera&) = delete;

  float Aspect = 0;
  float NearPlane = 0;
  float FarPlane = 0;
  float Yaw = 0;    // degrees; 0 looks along +z, 90 along +x
  float Pitch = 0;  // degrees; negative looks down
  float Distance = 0;
  float FieldOfView = 0;  // vertical, degrees
  Matrix4f View;
  Matrix4f Projection;
  Vector3f Target;  // in the parent frame
  float InitialYaw = 0;
  float InitialPitch = 0;
  Vector3f InitialTarget;
  float InitialFieldOfView = 0;
  // Not owned; they outlive the camera. Never empty after Setup.
  const Matrix4f* ParentFrame = nullptr;
  const Matrix4f* LocalFrame = nullptr;
  Matrix4f OwnIdentity;

  // Frames may be none; the camera's own identity stands in for them.
  void Setup(const Matrix4f* parentFrame, const Matrix4f* localFrame, const Vector3f& target, float yaw,
             float pitch, float distance, float fieldOfView);
  void SetupFromRecord(const Matrix4f* parentFrame, const Matrix4f* localFrame,
                       const TCameraReflexion& record);
  // Back to the values given at setup; the distance stays.
  void ResetView();
  // Computes View and Projection and sets them on the context's device. Throws
  // ECameraError on a camera that was never set up.
  virtual void Update(TRenderContext& context, float aspect, float nearPlane, float farPlane);

  // The eye, look point and up vector that Update hands to the look-at construction.
  struct ViewPoints {
    Vector3f Eye;
    Vector3f LookAt;
    Vector3f Up;
    Vector3f Center;  // the target in world space
  };
  ViewPoints ComputeViewPoints() const;
};

}  // namespace zarv::engine
