/*
 * Each prompt is first appended to its public record vector, then answered from the front of the
 * matching queue. Tests can check both what was asked and the order answers were consumed. The
 * fallback answer is computed anew on every call.
 */
#include "platform/ui/testing/scripted_prompter.h"

namespace zarv::platform {

namespace {

// The next queued answer, or `whenEmpty` once the queue has run out.
template <class T>
T NextAnswer(std::deque<T>& queue, T whenEmpty) {
  // An empty queue yields whenEmpty: for messages the safe default of the buttons, for dialogs an
  // empty optional meaning cancelled.
  if (queue.empty()) return whenEmpty;
  T answer = std::move(queue.front());
  queue.pop_front();
  return answer;
}

}  // namespace

PromptAnswer ScriptedPrompter::ShowMessage(const PromptMessage& message) {
  Messages.push_back(message);
  return NextAnswer(Answers, SafeDefaultAnswer(message.Buttons));
}

std::optional<std::string> ScriptedPrompter::OpenFile(const FileDialogRequest& request) {
  OpenRequests.push_back(request);
  return NextAnswer(OpenAnswers, std::optional<std::string>());
}

std::optional<std::string> ScriptedPrompter::SaveFile(const FileDialogRequest& request) {
  SaveRequests.push_back(request);
  return NextAnswer(SaveAnswers, std::optional<std::string>());
}

void ScriptedPrompter::RequestQuit() {
  ++QuitRequests;
  // Also sets the global quit flag, so QuitRequested reports it exactly as it does with the stderr
  // prompter.
  NoteQuitRequest();
}

}  // namespace zarv::platform
