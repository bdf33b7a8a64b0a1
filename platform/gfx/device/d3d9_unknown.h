// Reference counting as the COM interfaces of Direct3D do it, and a small owning
// pointer so that holders release what they hold without writing Release by hand.
#pragma once

#include <utility>

#include "platform/gfx/device/d3d9_types.h"

namespace zarv::platform {

// Objects start with one reference, held by whoever created them; Release of the last
// reference deletes the object. AddRef and Release return the new count.
class D3DUnknown {
 public:
  D3DUnknown() = default;
  D3DUnknown(const D3DUnknown&) = delete;
  D3DUnknown& operator=(const D3DUnknown&) = delete;

  ULONG AddRef() { return ++RefCount; }
  ULONG Release() {
    const ULONG count = --RefCount;
    if (count == 0) delete this;
    return count;
  }

 protected:
  virtual ~D3DUnknown() = default;

 private:
  ULONG RefCount = 1;
};

// Holds one reference. Assigning a raw pointer adopts the caller's reference (as the
// out-parameters of the Create functions hand one over); Copy adds a reference.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  explicit ComPtr(T* adopted) : Ptr(adopted) {}
  ComPtr(const ComPtr& other) : Ptr(other.Ptr) {
    if (Ptr) Ptr->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : Ptr(std::exchange(other.Ptr, nullptr)) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(const ComPtr& other) {
    if (this != &other) {
      if (other.Ptr) other.Ptr->AddRef();
      Reset();
      Ptr = other.Ptr;
    }
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      Ptr = std::exchange(other.Ptr, nullptr);
    }
    return *this;
  }

  static ComPtr Copy(T* shared) {
    if (shared) shared->AddRef();
    return ComPtr(shared);
  }

  T* Get() const { return Ptr; }
  T* operator->() const { return Ptr; }
  T& operator*() const { return *Ptr; }
  explicit operator bool() const { return Ptr != nullptr; }

  void Reset() {
    if (Ptr) std::exchange(Ptr, nullptr)->Release();
  }
  // Releases what is held and gives the address to fill, for out-parameters.
  T** ReleaseAndGetAddressOf() {
    Reset();
    return &Ptr;
  }
  T* Detach() { return std::exchange(Ptr, nullptr); }

 private:
  T* Ptr = nullptr;
};

}  // namespace zarv::platform
