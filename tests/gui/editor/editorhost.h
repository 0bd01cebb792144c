// The host's side of the editor: a controller and a component handler that log what reaches
// them, in one ordered list, and a context menu that logs where it pops up.
#pragma once

#include <ostream>
#include <vector>

#include "plugcontroller.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace EditorHost {

using namespace Steinberg;

struct Event {
  enum Kind { setParamNormalized, beginEdit, performEdit, endEdit, contextMenu, popup };
  Kind kind;
  Vst::ParamID id = 0;
  double value = 0.0; // performEdit, setParamNormalized
  int32 x = 0, y = 0; // popup

  bool operator==(const Event& other) const
  {
    return kind == other.kind && id == other.id && value == other.value && x == other.x
      && y == other.y;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Event& event)
{
  static const char* const names[]
    = {"setParamNormalized", "beginEdit", "performEdit", "endEdit", "contextMenu", "popup"};
  out << names[event.kind] << "(" << event.id;
  if (event.kind == Event::performEdit || event.kind == Event::setParamNormalized)
    out << ", " << event.value;
  if (event.kind == Event::popup) out << ", " << event.x << ", " << event.y;
  return out << ")";
}

using Log = std::vector<Event>;

// The fakes live as long as a test: reference counting is a no-op.
#define EDITOR_HOST_REFCOUNT                                                                     \
  uint32 PLUGIN_API addRef() override { return 1; }                                              \
  uint32 PLUGIN_API release() override { return 1; }

struct ContextMenu : Vst::IContextMenu {
  Log& log;
  explicit ContextMenu(Log& log) : log(log) {}

  int32 PLUGIN_API getItemCount() override { return 0; }
  tresult PLUGIN_API getItem(int32, Item&, Vst::IContextMenuTarget**) override
  {
    return kResultFalse;
  }
  tresult PLUGIN_API addItem(const Item&, Vst::IContextMenuTarget*) override { return kResultOk; }
  tresult PLUGIN_API removeItem(const Item&, Vst::IContextMenuTarget*) override
  {
    return kResultOk;
  }
  tresult PLUGIN_API popup(UCoord x, UCoord y) override
  {
    log.push_back({Event::popup, 0, 0.0, x, y});
    return kResultOk;
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, Vst::IContextMenu::iid)
        || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
      *obj = this;
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  EDITOR_HOST_REFCOUNT
};

// Answers IComponentHandler3 unless told not to; hands out its menu unless told not to.
struct ComponentHandler : Vst::IComponentHandler, Vst::IComponentHandler3 {
  Log& log;
  ContextMenu menu;
  bool answersContextMenuQuery = true;
  bool givesMenu = true;
  int32 outstandingReferences = 0; // taken by queryInterface, given back by release

  explicit ComponentHandler(Log& log) : log(log), menu(log) {}

  tresult PLUGIN_API beginEdit(Vst::ParamID id) override
  {
    log.push_back({Event::beginEdit, id});
    return kResultOk;
  }
  tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue value) override
  {
    log.push_back({Event::performEdit, id, value});
    return kResultOk;
  }
  tresult PLUGIN_API endEdit(Vst::ParamID id) override
  {
    log.push_back({Event::endEdit, id});
    return kResultOk;
  }
  tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }

  Vst::IContextMenu* PLUGIN_API createContextMenu(IPlugView* view,
                                                  const Vst::ParamID* paramID) override
  {
    log.push_back({Event::contextMenu, paramID ? *paramID : ~0u});
    if (!view || !givesMenu) return nullptr;
    return &menu;
  }

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid)
        || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
      *obj = static_cast<Vst::IComponentHandler*>(this);
    } else if (answersContextMenuQuery && FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler3::iid)) {
      *obj = static_cast<Vst::IComponentHandler3*>(this);
    } else {
      *obj = nullptr;
      return kNoInterface;
    }
    ++outstandingReferences;
    return kResultOk;
  }
  uint32 PLUGIN_API addRef() override
  {
    ++outstandingReferences;
    return 1;
  }
  uint32 PLUGIN_API release() override
  {
    --outstandingReferences;
    return 1;
  }
};

#undef EDITOR_HOST_REFCOUNT

// The real controller, with its normalized-value changes logged among the handler's calls.
class Controller : public Synth::PlugController {
public:
  explicit Controller(Log& log) : log(log) {}

  tresult PLUGIN_API setParamNormalized(Vst::ParamID id, Vst::ParamValue value) override
  {
    if (logging) log.push_back({Event::setParamNormalized, id, value});
    return PlugController::setParamNormalized(id, value);
  }

  // Host-side changes (automation, presets) that the log should not show.
  void setQuietly(Vst::ParamID id, double value)
  {
    logging = false;
    setParamNormalized(id, value);
    logging = true;
  }

private:
  Log& log;
  bool logging = true;
};

} // namespace EditorHost
