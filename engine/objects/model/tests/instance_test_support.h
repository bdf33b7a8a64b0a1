// The fixture of the model instance tests: the model test object on a recording device,
// a model loaded from text with its own variable lists, and an instance bound to a slot
// table of those variables.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/log.h"
#include "engine/objects/model/compl_obj_inst.h"
#include "engine/objects/model/tests/model_test_support.h"
#include "engine/render/camera.h"

namespace zarv::engine {

// An instance of the model bound to a fresh slot table of varCount values, all zero, with
// room for stringVarCount string values.
inline std::unique_ptr<TComplObjInst> MakeBoundInstance(TRenderContext& context, TComplObj* model,
                                                        size_t varCount, size_t stringVarCount,
                                                        std::vector<float>& values, TVarList& slots) {
  values.assign(varCount, 0.0f);
  slots.clear();
  for (float& value : values) slots.push_back(&value);
  auto instance = std::make_unique<TComplObjInst>();
  instance->Create(context, model);
  instance->VarSlots = &slots;
  instance->Prepare();
  instance->StringValues.resize(stringVarCount);
  return instance;
}

class InstanceTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    context_.D3DDevice->Release();
    recording_ = CreateRecordingDevice();
    context_.MaterialManager = std::make_unique<TMaterialMan>(context_);
    context_.ModelFrameTimeMs = 100;
    context_.ModelFrameNumber = 0;
    context_.SmokeDisplayEnabled = false;
    context_.GlobalLightingMode = 0;
    context_.CameraPosition = Vector3f{0, 0, 0};
    context_.ActiveCamera = nullptr;
    context_.ViewRange = 0;
    context_.MinApparentSize = 0;
    BuildWideFrustum();
  }
  // A frustum from far behind the origin that holds everything the tests place.
  void BuildWideFrustum() {
    const Vector3f eye{0, 0, -2000}, at{0, 0, 0}, up{0, 1, 0};
    Matrix4f view, projection;
    platform::D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    platform::D3DXMatrixPerspectiveFovLH(&projection, Pi32 / 2, 1, 1, 100000);
    context_.ViewFrustum = BuildViewFrustum(view, projection);
  }
  void TearDown() override {
    instance_.reset();
    context_.MaterialManager.reset();
    context_.ActiveCamera = nullptr;
    context_.ViewRange = 0;
    context_.MinApparentSize = 0;
    context_.CameraPosition = Vector3f{0, 0, 0};
    ModelTest::TearDown();
  }

  // Loads the model text with these variables and prepares an instance on them.
  bool LoadInstance(const std::string& text, const TArrayOfString& vars,
                    const TArrayOfString& stringVars = {}) {
    varNames_ = vars;
    stringVarNames_ = stringVars;
    WriteFile(std::string(TestBase) + "m.cfg", text);
    const bool loaded = model_
                            ->LoadModel(context_, std::string(TestBase) + "m.cfg", TestBase, varNames_,
                                        stringVarNames_, false)
                            .Ok();
    instance_ =
        MakeBoundInstance(context_, model_.get(), varNames_.size(), stringVarNames_.size(), values_, slots_);
    return loaded;
  }
  float& Var(const std::string& name) {
    const auto it = std::find(varNames_.begin(), varNames_.end(), name);
    return values_.at(static_cast<size_t>(it - varNames_.begin()));
  }
  void Frame() {
    instance_->Update(IdentityMatrix, 1);
    instance_->SetMeshTransforms();
    instance_->CheckVisibility();
    context_.D3DDevice->BeginScene();
    instance_->Render(false);
    context_.D3DDevice->EndScene();
  }

  rendertest::RecordingBackend* recording_ = nullptr;
  TArrayOfString varNames_;
  TArrayOfString stringVarNames_;
  std::vector<float> values_;
  TVarList slots_;
  std::unique_ptr<TComplObjInst> instance_;
};

}  // namespace zarv::engine
