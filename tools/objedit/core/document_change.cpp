/*
 * Keeps the listeners in one shared list that each subscription holds only weakly, so a
 * subscription can remove its own entry while the list lives and does nothing once the list is
 * gone. Entries are found by id rather than by position, which lets Notify go on while entries are
 * erased under it.
 */
#include "tools/objedit/core/document_change.h"

#include <algorithm>
#include <utility>

namespace zarv::tools::objedit {

struct TDocumentSubscription::TList {
  struct TEntry {
    uint64_t Id = 0;
    TDocumentListener Listener;
  };
  std::vector<TEntry> Entries;
  // Ids start at 1 because 0 marks a subscription that holds no entry.
  uint64_t NextId = 1;
};

TDocumentSubscription::TDocumentSubscription(TDocumentSubscription&& other) noexcept
    : list_(std::move(other.list_)), id_(std::exchange(other.id_, 0)) {}

TDocumentSubscription& TDocumentSubscription::operator=(TDocumentSubscription&& other) noexcept {
  if (this != &other) {
    // Drops the entry this subscription held before taking over the other's.
    Reset();
    list_ = std::move(other.list_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void TDocumentSubscription::Reset() noexcept {
  if (const std::shared_ptr<TList> list = list_.lock()) {
    // A default or moved-from subscription has id 0, which no entry carries, so it erases nothing.
    std::erase_if(list->Entries, [this](const TList::TEntry& entry) { return entry.Id == id_; });
  }
  list_.reset();
  id_ = 0;
}

TDocumentListeners::TDocumentListeners() : list_(std::make_shared<TDocumentSubscription::TList>()) {}

TDocumentSubscription TDocumentListeners::Add(TDocumentListener listener) {
  // Ids only grow, so an id that was removed is not handed out again.
  const uint64_t id = list_->NextId++;
  list_->Entries.push_back({id, std::move(listener)});
  return TDocumentSubscription(list_, id);
}

void TDocumentListeners::Notify(const TDocumentChange& change) const {
  // By id, so that listeners may come and go while others are told.
  std::vector<uint64_t> ids;
  for (const auto& entry : list_->Entries) ids.push_back(entry.Id);
  for (const uint64_t id : ids) {
    const auto& entries = list_->Entries;
    const auto found =
        std::find_if(entries.begin(), entries.end(), [id](const auto& entry) { return entry.Id == id; });
    if (found == entries.end() || !found->Listener) continue;
    // A copy: the listener may end its own subscription while it runs.
    const TDocumentListener listener = found->Listener;
    listener(change);
  }
}

size_t TDocumentListeners::Count() const {
  return list_->Entries.size();
}

}  // namespace zarv::tools::objedit
