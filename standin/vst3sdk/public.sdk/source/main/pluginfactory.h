// Class factory of a plug-in module: describes the registered classes and creates their instances.
#pragma once

#include <vector>

#include "pluginterfaces/base/ipluginbase.h"

namespace Steinberg {

class CPluginFactory : public IPluginFactory3 {
public:
  // A creation function receives the context given at registration and returns a new object
  // holding one reference, or null.
  using CreateFunction = FUnknown* (*)(void* context);

  CPluginFactory(const PFactoryInfo& info);
  virtual ~CPluginFactory();

  // Adds a class; the records are copied. False if the class id is taken or no function is given.
  bool registerClass(const PClassInfo* info, CreateFunction createFunc, void* context = nullptr);
  bool registerClass(const PClassInfo2* info, CreateFunction createFunc, void* context = nullptr);
  bool registerClass(const PClassInfoW* info, CreateFunction createFunc, void* context = nullptr);

  bool isRegistered(const FUID& cid);
  void removeAllClasses();

  DECLARE_FUNKNOWN_METHODS

  //---from IPluginFactory
  tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) SMTG_OVERRIDE;
  int32 PLUGIN_API countClasses() SMTG_OVERRIDE;
  tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) SMTG_OVERRIDE;
  tresult PLUGIN_API createInstance(FIDString cid, FIDString _iid, void** obj) SMTG_OVERRIDE;

  //---from IPluginFactory2
  tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) SMTG_OVERRIDE;

  //---from IPluginFactory3
  tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) SMTG_OVERRIDE;
  tresult PLUGIN_API setHostContext(FUnknown* context) SMTG_OVERRIDE;

protected:
  // Both forms of a record are kept, so that every query is a plain copy.
  struct PClassEntry {
    PClassInfo2 info8;
    PClassInfoW info16;
    CreateFunction createFunc;
    void* context;
    bool isUnicode; // registered with PClassInfoW: there is no 8-bit version 2 record
  };

  PFactoryInfo factoryInfo;
  std::vector<PClassEntry> classes;

  bool addClass(const PClassEntry& entry);
  const PClassEntry* entryAt(int32 index) const;
};

// The module's one factory, created by GetPluginFactory; reset when the factory is destroyed.
extern CPluginFactory* gPluginFactory;

} // namespace Steinberg

// GetPluginFactory in a few lines. BEGIN_FACTORY_DEF (with the VST default flags) comes with
// pluginterfaces/vst/ivstcomponent.h.
#define BEGIN_FACTORY(vendor, url, email, flags)                                                 \
  using namespace Steinberg;                                                                     \
  SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()                               \
  {                                                                                              \
    if (!gPluginFactory) {                                                                       \
      static PFactoryInfo factoryInfo(vendor, url, email, flags);                                \
      gPluginFactory = new CPluginFactory(factoryInfo);

#define DEF_CLASS(cid, cardinality, category, name, createMethod)                                \
  {                                                                                              \
    TUID lcid = cid;                                                                             \
    static PClassInfo componentClass(lcid, cardinality, category, name);                        \
    gPluginFactory->registerClass(&componentClass, createMethod);                                \
  }

#define DEF_CLASS1(cid, cardinality, category, name, createMethod)                               \
  DEF_CLASS(cid, cardinality, category, name, createMethod)

#define DEF_CLASS2(cid, cardinality, category, name, classFlags, subCategories, version,         \
                   sdkVersion, createMethod)                                                     \
  {                                                                                              \
    TUID lcid = cid;                                                                             \
    static PClassInfo2 componentClass(lcid, cardinality, category, name, classFlags,             \
                                      subCategories, nullptr, version, sdkVersion);              \
    gPluginFactory->registerClass(&componentClass, createMethod);                                \
  }

#define DEF_CLASS_W(cid, cardinality, category, name, classFlags, subCategories, version,        \
                    sdkVersion, createMethod)                                                    \
  {                                                                                              \
    TUID lcid = cid;                                                                             \
    static PClassInfoW componentClass(lcid, cardinality, category, name, classFlags,             \
                                      subCategories, nullptr, version, sdkVersion);              \
    gPluginFactory->registerClass(&componentClass, createMethod);                                \
  }

#define END_FACTORY                                                                              \
  }                                                                                              \
  else gPluginFactory->addRef();                                                                 \
  return gPluginFactory;                                                                         \
  }
