/*
 * Turns an orbit description (target, yaw, pitch, distance, field of view) into Direct3D view and
 * projection matrices. Setup stores the frames and the initial values, and ResetView copies those
 * values back. ComputeViewPoints builds the eye, look point and up vector through pitch, yaw, the
 * local frame, the target and the parent frame, in that order. Update feeds them to the look-at
 * and perspective builders. Setup must run before Update, since an unset frame pointer makes
 * ComputeViewPoints throw.
 */
#include "engine/render/camera.h"

#include "engine/render/render_context.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// Zeroes the fourth row, which holds the translation in the row-vector convention D3DX uses, so
// direction vectors such as up are only rotated and scaled.
Matrix4f WithoutTranslation(const Matrix4f& m) {
  Matrix4f result = m;
  result.m41 = 0;
  result.m42 = 0;
  result.m43 = 0;
  return result;
}

Vector3f TransformCoord(const Vector3f& v, const Matrix4f& m) {
  Vector3f result;
  D3DXVec3TransformCoord(&result, &v, &m);
  return result;
}

}  // namespace

void TCamera::Setup(const Matrix4f* parentFrame, const Matrix4f* localFrame, const Vector3f& target,
                    float yaw, float pitch, float distance, float fieldOfView) {
  OwnIdentity = IdentityMatrix;
  // A missing frame points at OwnIdentity inside this object, so the frame pointers stay valid
  // only as long as this camera does.
  ParentFrame = parentFrame ? parentFrame : &OwnIdentity;
  LocalFrame = localFrame ? localFrame : &OwnIdentity;
  Target = target;
  InitialTarget = target;
  InitialYaw = yaw;
  InitialPitch = pitch;
  Distance = distance;
  InitialFieldOfView = fieldOfView;
  ResetView();
}

void TCamera::SetupFromRecord(const Matrix4f* parentFrame, const Matrix4f* localFrame,
                              const TCameraReflexion& record) {
  Setup(parentFrame, localFrame, record.Target, record.Yaw, record.Pitch, record.Distance,
        record.FieldOfView);
}

void TCamera::ResetView() {
  Yaw = InitialYaw;
  Pitch = InitialPitch;
  Target = InitialTarget;
  FieldOfView = InitialFieldOfView;
}

TCamera::ViewPoints TCamera::ComputeViewPoints() const {
  if (!LocalFrame) throw ECameraError("Pointerfehler: qv_camera-5");
  if (!ParentFrame) throw ECameraError("Pointerfehler: qv_camera-6");

  ViewPoints p;
  p.Center = Vector3f{0, 0, 0};
  // In camera-local space the eye sits Distance behind the origin and looks one unit ahead along
  // +z. Example: Distance 10, Yaw 90, Pitch 0: the yaw rotation takes the eye (0, 0, -10) to (-10,
  // 0, 0) and the look point (0, 0, -9) to (-9, 0, 0), so the camera looks along +x.
  p.Eye = Vector3f{0, 0, -Distance};
  p.LookAt = Vector3f{0, 0, 1 - Distance};
  p.Up = Vector3f{0, 1, 0};

  Matrix4f pitchRotation;
  Matrix4f yawRotation;
  D3DXMatrixRotationX(&pitchRotation, DegToRad(-Pitch));
  D3DXMatrixRotationY(&yawRotation, DegToRad(Yaw));
  // Pitch is applied before yaw because each transform multiplies the row vector on the right.
  for (const Matrix4f* rotation : {&pitchRotation, &yawRotation}) {
    p.Eye = TransformCoord(p.Eye, *rotation);
    p.LookAt = TransformCoord(p.LookAt, *rotation);
    p.Up = TransformCoord(p.Up, *rotation);
  }

  p.Eye = TransformCoord(p.Eye, *LocalFrame);
  p.LookAt = TransformCoord(p.LookAt, *LocalFrame);
  p.Up = TransformCoord(p.Up, WithoutTranslation(*LocalFrame));

  // The target is added after the local frame, so the local frame turns the orbit around the
  // target rather than moving the target; Center gets only the target and the parent frame.
  p.Center += Target;
  p.Eye += Target;
  p.LookAt += Target;

  p.Center = TransformCoord(p.Center, *ParentFrame);
  p.Eye = TransformCoord(p.Eye, *ParentFrame);
  p.LookAt = TransformCoord(p.LookAt, *ParentFrame);
  p.Up = TransformCoord(p.Up, WithoutTranslation(*ParentFrame));
  return p;
}

void TCamera::Update(TRenderContext& context, float aspect, float nearPlane, float farPlane) {
  IDirect3DDevice9* device = context.D3DDevice;
  const ViewPoints p = ComputeViewPoints();
  D3DXMatrixLookAtLH(&View, &p.Eye, &p.LookAt, &p.Up);
  if (device) device->SetTransform(D3DTS_VIEW, &View);

  Aspect = aspect;
  NearPlane = nearPlane;
  FarPlane = farPlane;
  // Aspect, planes and the field of view (converted from degrees to radians) are stored and used
  // even with no device, so View and Projection stay current for code that reads them.
  D3DXMatrixPerspectiveFovLH(&Projection, DegToRad(FieldOfView), aspect, nearPlane, farPlane);
  if (device) device->SetTransform(D3DTS_PROJECTION, &Projection);
}

}  // namespace zarv::engine
