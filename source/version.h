// Product strings: names, vendor, versions and the contact address, read by the factory,
// the version resource and the credits view alike.
#pragma once

#define ZORVALITH_VERSION_MAJOR 0
#define ZORVALITH_VERSION_MINOR 1
#define ZORVALITH_VERSION_SUB 0
#define ZORVALITH_VERSION_BUILD 0

namespace Steinberg::Synth::Product {

constexpr const char* name = "Zorvalith";
constexpr const char* controllerName = "ZorvalithController";
constexpr const char* vendor = "Vurdle";
constexpr const char* url = "";
constexpr const char* email = "contact@vurdle.example"; // the maker's contact address
constexpr const char* version = "0.1.0.0";              // class records and version resource
constexpr const char* shortVersion = "0.1.0";           // shown in the credits
constexpr const char* sdkVersion = "VST 3.6.13";        // PClassInfo2::sdkVersion
constexpr const char* subCategories = "Fx|Instrument";
constexpr const char* moduleFileName = "Zorvalith.vst3";
constexpr const char* fileDescription = "Zorvalith VST3-SDK";
constexpr const char* legalTrademarks = "VST is a trademark of Steinberg Media Technologies GmbH";

} // namespace Steinberg::Synth::Product
