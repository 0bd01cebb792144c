# The Windows bundle: Zorvalith.vst3/Contents/<arch>-win/Zorvalith.vst3, a DLL carrying the
# version resource. Only the entry points marked for export leave it, and the toolchain links
# the compiler's runtime in, so the module needs no DLL beside it.
enable_language(RC)
include(${CMAKE_CURRENT_LIST_DIR}/version-resource.cmake)
zorvalith_version_resource(${CMAKE_CURRENT_BINARY_DIR}/version.rc)
target_sources(zorvalith_vst3 PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/version.rc)
set_target_properties(zorvalith_vst3 PROPERTIES
  OUTPUT_NAME Zorvalith
  PREFIX ""
  SUFFIX ".vst3"
  LIBRARY_OUTPUT_DIRECTORY ${ZORVALITH_BUNDLE_DIR}/Contents/${CMAKE_SYSTEM_PROCESSOR}-win)
# A release module ships without its symbol table.
target_link_options(zorvalith_vst3 PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
