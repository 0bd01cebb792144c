# Checks the built Windows bundle from its file, as a host or Explorer sees it (cmake -P):
# the module's place in the bundle, its exports, that it needs no compiler runtime DLL, and its
# version resource.   -DBUNDLE=Zorvalith.vst3 -DOBJDUMP=... -DWINDRES=...
set(module "${BUNDLE}/Contents/x86_64-win/Zorvalith.vst3")
if(NOT EXISTS "${module}")
  message(FATAL_ERROR "no module at ${module}")
endif()
set(failures "")

execute_process(COMMAND ${OBJDUMP} -p "${module}" OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${module}")
endif()
if(NOT headers MATCHES "file format pei-x86-64" OR NOT headers MATCHES "Magic[ \t]+020b")
  string(APPEND failures "\n  not a 64-bit (PE32+) x86-64 image")
endif()

# The names of the export table, in its (sorted) order: lines "\t[   0] Name" after its heading.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(\t\\[ *[0-9]+\\] [^\n]+\n)+" table "${headers}")
string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [^\n]+" entries "${table}")
list(TRANSFORM entries REPLACE "^\t\\[ *[0-9]+\\] " "")
if(NOT entries STREQUAL "ExitDll;GetPluginFactory;InitDll")
  string(APPEND failures "\n  exports are '${entries}' (expected exactly ExitDll, GetPluginFactory, InitDll)")
endif()

# MinGW's runtime DLLs (libstdc++-6, libgcc_s_seh-1, libwinpthread-1) are all named lib*.
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
foreach(import IN LISTS imports)
  if(import MATCHES "DLL Name: lib")
    string(APPEND failures "\n  needs a runtime DLL beside it: ${import}")
  endif()
endforeach()

execute_process(COMMAND ${WINDRES} --input "${module}" --input-format coff --output-format rc
                OUTPUT_VARIABLE resource RESULT_VARIABLE failed)
if(failed)
  string(APPEND failures "\n  no resources readable from the module")
endif()
foreach(field "FILEVERSION 0, 1, 0, 0" "PRODUCTVERSION 0, 1, 0, 0")
  if(NOT resource MATCHES "\n ${field}\n")
    string(APPEND failures "\n  version resource lacks the fixed field '${field}'")
  endif()
endforeach()
foreach(entry
    "FileVersion\", \"0.1.0.0"
    "ProductVersion\", \"0.1.0.0"
    "OriginalFilename\", \"Zorvalith.vst3"
    "FileDescription\", \"Zorvalith VST3-SDK"
    "InternalName\", \"Zorvalith VST3-SDK"
    "ProductName\", \"Zorvalith VST3-SDK"
    "CompanyName\", \"Vurdle"
    "LegalTrademarks\", \"VST is a trademark of Steinberg Media Technologies GmbH")
  string(FIND "${resource}" "VALUE \"${entry}\"\n" found)
  if(found EQUAL -1)
    string(APPEND failures "\n  version resource lacks VALUE \"${entry}\"")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${module}:${failures}")
endif()
message(STATUS "${module}: exports ${entries}; version resource complete; no runtime DLLs")
