// The test double of the prompt seam: records what was asked and answers from queues.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/prompt.h"

namespace zarv::platform {

// For tests: records every prompt and answers from queues; an empty queue gives the
// safe default answer, or a cancelled dialog.
class ScriptedPrompter : public Prompter {
 public:
  std::vector<PromptMessage> Messages;
  std::vector<FileDialogRequest> OpenRequests;
  std::vector<FileDialogRequest> SaveRequests;
  int QuitRequests = 0;
  std::deque<PromptAnswer> Answers;
  std::deque<std::optional<std::string>> OpenAnswers;
  std::deque<std::optional<std::string>> SaveAnswers;

  PromptAnswer ShowMessage(const PromptMessage& message) override;
  std::optional<std::string> OpenFile(const FileDialogRequest& request) override;
  std::optional<std::string> SaveFile(const FileDialogRequest& request) override;
  void RequestQuit() override;
};

}  // namespace zarv::platform
