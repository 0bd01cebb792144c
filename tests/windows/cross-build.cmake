# Configures and builds the Windows cross tree that the Wine tests run (cmake -P).
#   -DSOURCE_DIR= -DBINARY_DIR= -DSDK_ROOT= -DJOBS= -DTARGETS=a,b,c
foreach(required SOURCE_DIR BINARY_DIR SDK_ROOT JOBS TARGETS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "cross-build.cmake needs -D${required}=...")
  endif()
endforeach()
string(REPLACE "," ";" targets "${TARGETS}")

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR}
          -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release
          -DVST3_SDK_ROOT=${SDK_ROOT} -DZORVALITH_BENCH=OFF -DZORVALITH_TESTS=ON
  RESULT_VARIABLE configured)
if(configured)
  message(FATAL_ERROR "configuring the Windows cross build in ${BINARY_DIR} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} -j ${JOBS} --target ${targets}
                RESULT_VARIABLE built)
if(built)
  message(FATAL_ERROR "building ${TARGETS} for Windows in ${BINARY_DIR} failed")
endif()
