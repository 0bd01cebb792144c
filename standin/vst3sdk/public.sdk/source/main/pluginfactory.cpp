/*
 * Answers a host's questions about the module's classes and creates their instances. Each
 * registration path builds an 8-bit and a UTF-16 record and ends in addClass, which appends one
 * entry to the shared list. The queries by index go through entryAt, while createInstance searches
 * by class id. An index is a position in registration order, so classes have to be registered
 * before the host starts counting them.
 */
#include "public.sdk/source/main/pluginfactory.h"

#include <cstring>

#include "pluginterfaces/gui/iplugview.h"

namespace Steinberg {

// Null makes the BEGIN_FACTORY code build and fill a new factory; otherwise GetPluginFactory only
// adds a reference to this one.
CPluginFactory* gPluginFactory = nullptr;

// Interface ids that no other file of the SDK defines, but every plug-in with a view needs.
DEF_CLASS_IID(IPlugView)
DEF_CLASS_IID(IPlugFrame)
#if SMTG_OS_LINUX
DEF_CLASS_IID(Linux::IRunLoop)
#endif

namespace {

// Narrows a UTF-16 text for the 8-bit records; what ASCII cannot say becomes '?'.
void narrowText(char8* out, const char16* in, int32 size)
{
  int32 i = 0;
  // The bound leaves room for the terminator: with size 4, "abcdef" becomes "abc" and a zero. A
  // character stored as a surrogate pair becomes two question marks. size must be at least 1.
  for (; i < size - 1 && in[i]; ++i) out[i] = in[i] < 0x80 ? char8(in[i]) : '?';
  out[i] = 0;
}

PClassInfo2 asciiRecord(const PClassInfoW& wide)
{
  PClassInfo2 info;
  std::memcpy(info.cid, wide.cid, sizeof(TUID));
  info.cardinality = wide.cardinality;
  // Category and subcategories are 8-bit text in the wide record too, so they are copied without
  // narrowing.
  strncpy8(info.category, wide.category, PClassInfo::kCategorySize);
  narrowText(info.name, wide.name, PClassInfo::kNameSize);
  info.classFlags = wide.classFlags;
  strncpy8(info.subCategories, wide.subCategories, PClassInfo2::kSubCategoriesSize);
  narrowText(info.vendor, wide.vendor, PClassInfo2::kVendorSize);
  narrowText(info.version, wide.version, PClassInfo2::kVersionSize);
  narrowText(info.sdkVersion, wide.sdkVersion, PClassInfo2::kVersionSize);
  return info;
}

} // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info)
{
  // The count starts at one; GetPluginFactory passes that first reference to its caller.
  FUNKNOWN_CTOR
}

CPluginFactory::~CPluginFactory()
{
  // The comparison keeps the end of some other factory object from clearing the module's pointer.
  if (gPluginFactory == this) gPluginFactory = nullptr;
}

IMPLEMENT_REFCOUNT(CPluginFactory)

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID _iid, void** obj)
{
  if (!obj) return kInvalidArgument;
  // Each macro returns with an added reference when its id matches, so the code after them runs
  // only for an unsupported id.
  QUERY_INTERFACE(_iid, obj, IPluginFactory::iid, IPluginFactory)
  QUERY_INTERFACE(_iid, obj, IPluginFactory2::iid, IPluginFactory2)
  QUERY_INTERFACE(_iid, obj, IPluginFactory3::iid, IPluginFactory3)
  QUERY_INTERFACE(_iid, obj, FUnknown::iid, IPluginFactory)
  *obj = nullptr;
  return kNoInterface;
}

bool CPluginFactory::registerClass(const PClassInfo* info, CreateFunction createFunc, void* context)
{
  if (!info) return false;
  // The short record has no flags, subcategories, vendor or versions, hence the zero and the
  // nulls.
  PClassInfo2 info8(info->cid, info->cardinality, info->category, info->name, 0, nullptr, nullptr,
                    nullptr, nullptr);
  return registerClass(&info8, createFunc, context);
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction createFunc, void* context)
{
  if (!info) return false;
  PClassEntry entry{*info, {}, createFunc, context, false};
  entry.info16.fromAscii(*info);
  return addClass(entry);
}

bool CPluginFactory::registerClass(const PClassInfoW* info, CreateFunction createFunc, void* context)
{
  if (!info) return false;
  // The narrowed record still serves getClassInfo; the true flag makes getClassInfo2 decline it.
  return addClass({asciiRecord(*info), *info, createFunc, context, true});
}

bool CPluginFactory::addClass(const PClassEntry& entry)
{
  // The first registration of an id wins. Comparing the 8-bit records is enough, because
  // asciiRecord copies the id unchanged.
  if (!entry.createFunc || isRegistered(FUID::fromTUID(entry.info8.cid))) return false;
  classes.push_back(entry);
  return true;
}

bool CPluginFactory::isRegistered(const FUID& cid)
{
  for (const auto& entry : classes)
    if (FUID::fromTUID(entry.info8.cid) == cid) return true;
  return false;
}

void CPluginFactory::removeAllClasses() { classes.clear(); }

// The pointer leads into the vector, so registering or removing classes can invalidate it; use it
// only within the current call.
const CPluginFactory::PClassEntry* CPluginFactory::entryAt(int32 index) const
{
  if (index < 0 || index >= int32(classes.size())) return nullptr;
  return &classes[size_t(index)];
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
  if (!info) return kInvalidArgument;
  *info = factoryInfo;
  return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses() { return int32(classes.size()); }

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
  auto entry = entryAt(index);
  if (!entry || !info) return kInvalidArgument;
  std::memcpy(info->cid, entry->info8.cid, sizeof(TUID));
  info->cardinality = entry->info8.cardinality;
  strncpy8(info->category, entry->info8.category, PClassInfo::kCategorySize);
  strncpy8(info->name, entry->info8.name, PClassInfo::kNameSize);
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
  auto entry = entryAt(index);
  if (!entry || !info) return kInvalidArgument;
  // The index is valid, so the answer differs from kInvalidArgument; getClassInfoUnicode has the
  // unnarrowed names.
  if (entry->isUnicode) return kResultFalse;
  *info = entry->info8;
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
  auto entry = entryAt(index);
  if (!entry || !info) return kInvalidArgument;
  *info = entry->info16;
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString _iid, void** obj)
{
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  if (!cid || !_iid) return kInvalidArgument;
  for (const auto& entry : classes) {
    // A class id is 16 raw bytes that may include zeros, so a string comparison could stop too
    // early.
    if (std::memcmp(entry.info8.cid, cid, sizeof(TUID)) != 0) continue;
    FUnknown* instance = entry.createFunc(entry.context);
    if (!instance) break;
    // createFunc returns one reference and a successful query makes it two, so the release leaves
    // one for the caller. After a failed query the release drops the last one and the object goes
    // away.
    tresult result = instance->queryInterface(_iid, obj);
    instance->release(); // the interface holds its own reference on success
    if (result == kResultOk) return kResultOk;
    *obj = nullptr;
    break;
  }
  return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* /*context*/) { return kNotImplemented; }

} // namespace Steinberg
