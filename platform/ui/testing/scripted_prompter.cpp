#include "platform/ui/testing/scripted_prompter.h"

namespace zarv::platform {

PromptAnswer ScriptedPrompter::ShowMessage(const PromptMessage& message) {
  Messages.push_back(message);
  if (Answers.empty()) return SafeDefaultAnswer(message.Buttons);
  PromptAnswer answer = Answers.front();
  Answers.pop_front();
  return answer;
}

std::optional<std::string> ScriptedPrompter::OpenFile(const FileDialogRequest& request) {
  OpenRequests.push_back(request);
  if (OpenAnswers.empty()) return std::nullopt;
  auto answer = OpenAnswers.front();
  OpenAnswers.pop_front();
  return answer;
}

std::optional<std::string> ScriptedPrompter::SaveFile(const FileDialogRequest& request) {
  SaveRequests.push_back(request);
  if (SaveAnswers.empty()) return std::nullopt;
  auto answer = SaveAnswers.front();
  SaveAnswers.pop_front();
  return answer;
}

void ScriptedPrompter::RequestQuit() {
  ++QuitRequests;
  NoteQuitRequest();
}

}  // namespace zarv::platform
