/*
 * Builds a scenery object from the host's script tables and supplies the texts of its load and
 * save failure messages.
 */
#include "engine/objects/scenery/compl_map_obj.h"

#include "engine/foundation/strings.h"

namespace zarv::engine {

namespace {

float* HostValueCell(const TScriptHost& host, std::string_view name) {
  // With no names, or with a value table whose length differs from the name table, no cell is
  // handed out.
  if (host.SystemVarNames.empty() || host.SystemVarValues.size() != host.SystemVarNames.size()) {
    return nullptr;
  }
  const int index = IndexOfNoCase(host.SystemVarNames, name);
  return index < 0 ? nullptr : host.SystemVarValues[static_cast<size_t>(index)];
}

}  // namespace

TComplMapObj::TComplMapObj(TContentContext& content, const TScriptHost& host)
    : SharedValue(host.SharedValue),
      VarNames(host.VarNames),
      StringVarNames(host.StringVarNames),
      SystemVarNames(host.SystemVarNames),
      CallbackNames(host.CallbackNames),
      Model(std::make_unique<TComplObj>(content)),
      content_(content),
      host_(host) {
  // Either cell stays null when the host does not predefine that name.
  NoSoundValue = HostValueCell(host, "NoSound");
  PauseValue = HostValueCell(host, "Pause");
}

TComplMapObj::~TComplMapObj() = default;

std::string ObjectNotLoadedText(std::string_view fileName) {
  return "The object \"" + std::string(fileName) + "\" could not be loaded!";
}

std::string ObjectNotSavedText(std::string_view fileName) {
  return "Object " + std::string(fileName) + " could not be saved!";
}

}  // namespace zarv::engine
