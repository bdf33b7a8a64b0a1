// What changed in the editor's document, and the listeners that are told. The windows
// register a listener each and refresh what they show of the parts a notice names; nobody
// tells a window to refresh after an edit, an undo, a redo, a load or a save.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zarv::tools::objedit {

// The parts of the document a notice is about. An edit, undo or redo names the parts its
// command changes and always History; a load names everything.
struct TDocumentChange {
  bool Object = false;     // another object (or a first one) was loaded: everything is new
  bool Paths = false;      // the crossing paths
  bool Templates = false;  // the spline templates and their segments
  bool Lights = false;     // the traffic lights and their programme
  bool Selection = false;  // the selected path or template, "Complete to..."
  bool History = false;    // the undo and redo entries, whether the document differs from its file

  // What any edit may change, for a command that does not say.
  static TDocumentChange ObjectParts() {
    return TDocumentChange{.Paths = true, .Templates = true, .Lights = true, .Selection = true};
  }
  // Another object: every part at once.
  static TDocumentChange Everything() {
    TDocumentChange change = ObjectParts();
    change.Object = true;
    change.History = true;
    return change;
  }

  bool operator==(const TDocumentChange&) const = default;
};

using TDocumentListener = std::function<void(const TDocumentChange&)>;

// Ends a listener's registration when it goes (or on Reset); it may outlive the document.
class TDocumentSubscription {
 public:
  TDocumentSubscription() = default;
  ~TDocumentSubscription() { Reset(); }
  TDocumentSubscription(TDocumentSubscription&& other) noexcept;
  TDocumentSubscription& operator=(TDocumentSubscription&& other) noexcept;
  TDocumentSubscription(const TDocumentSubscription&) = delete;
  TDocumentSubscription& operator=(const TDocumentSubscription&) = delete;

  void Reset() noexcept;

 private:
  friend class TDocumentListeners;
  struct TList;
  TDocumentSubscription(std::weak_ptr<TList> list, uint64_t id) : list_(std::move(list)), id_(id) {}

  std::weak_ptr<TList> list_;
  uint64_t id_ = 0;
};

class TDocumentListeners {
 public:
  TDocumentListeners();
  TDocumentListeners(const TDocumentListeners&) = delete;
  TDocumentListeners& operator=(const TDocumentListeners&) = delete;

  // The listener is called with every notice, in the order of registration, until the
  // subscription ends.
  [[nodiscard]] TDocumentSubscription Add(TDocumentListener listener);
  // Tells every listener once. A listener that ends its own or another's subscription
  // meanwhile is safe: one that is gone is not called.
  void Notify(const TDocumentChange& change) const;
  size_t Count() const;

 private:
  std::shared_ptr<TDocumentSubscription::TList> list_;
};

}  // namespace zarv::tools::objedit
