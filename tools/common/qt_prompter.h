// The window implementation of the prompt seam: Qt message boxes and file dialogs.
// Engine texts are Windows-1252 and are decoded as such; chosen paths come back as
// content paths (Windows-1252).
#pragma once

#include <QMessageBox>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/prompt.h"
#include "tools/common/namespaces.h"

namespace zarv::tools {

class QtPrompter : public platform::Prompter {
 public:
  platform::PromptAnswer ShowMessage(const platform::PromptMessage& message) override;
  std::optional<std::string> OpenFile(const platform::FileDialogRequest& request) override;
  std::optional<std::string> SaveFile(const platform::FileDialogRequest& request) override;
  // Notes the request and ends the event loop once control returns to it.
  void RequestQuit() override;
};

// Windows-1252 engine text to a QString and back (characters without a 1252 byte
// become '?').
QString FromWin1252(std::string_view text);
std::string ToWin1252(const QString& text);

// The designer filter "Desc|*.a;*.b|Other|*.*" as Qt's "Desc (*.a *.b);;Other (*.*)".
// A description that already ends in its own pattern list keeps it once.
QString ToQtFilter(std::string_view designerFilter);
// "*.x" or ".x" or "x" -> "x", the suffix QFileDialog appends.
QString ToDefaultSuffix(std::string_view defaultExt);

QMessageBox::StandardButtons ToQtButtons(platform::PromptButtons buttons);
QMessageBox::Icon ToQtIcon(platform::PromptIcon icon);
// The answer for a pressed button; a box closed without a button gives the safe default.
platform::PromptAnswer ToPromptAnswer(int pressedButton, platform::PromptButtons buttons);

}  // namespace zarv::tools
