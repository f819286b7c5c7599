# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build: cross-built with MinGW-w64 against the Qt for it (scripts/configure-windows.sh),
# its programs run under Wine on the build machine.
if(NOT MINGW)
  return()
endif()
# The program's icon and version resources.
enable_language(RC)

# The DLLs a program of this build loads: Qt's, and MinGW's run-time beside the compiler.
get_filename_component(QUIRZA_WIN_QT_DIR "${Qt6_DIR}/../../.." ABSOLUTE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE quirza_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
  OUTPUT_VARIABLE quirza_winpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(quirza_gcc_dir "${quirza_libstdcxx}" DIRECTORY)
get_filename_component(quirza_pthread_dir "${quirza_winpthread}" DIRECTORY)
set(QUIRZA_MINGW_RUNTIME ${quirza_gcc_dir}/libgcc_s_seh-1.dll ${quirza_libstdcxx} ${quirza_winpthread})
foreach(dll IN LISTS QUIRZA_MINGW_RUNTIME)
  if(NOT EXISTS ${dll})
    message(FATAL_ERROR "MinGW run-time DLL not found: ${dll}")
  endif()
endforeach()

if(CMAKE_CROSSCOMPILING)
  find_program(QUIRZA_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(QUIRZA_WINE NAMES wine64 wine REQUIRED)
  set(QUIRZA_WINEPREFIX ${CMAKE_BINARY_DIR}/wine)
  set(QUIRZA_WINEPATH "Z:${QUIRZA_WIN_QT_DIR}/bin;Z:${quirza_gcc_dir};Z:${quirza_pthread_dir}")
  string(REPLACE "/" "\\" QUIRZA_WINEPATH "${QUIRZA_WINEPATH}")
  set(QUIRZA_WIN_PLUGIN_PATH "Z:${QUIRZA_WIN_QT_DIR}/plugins")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
  # ctest runs the test programs through it; so do the build's own steps.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
endif()

# Qt defines UNICODE and _UNICODE for its users on Windows, which would turn muparser's headers to
# wide strings; the library and the lab code use narrow ones, as on Linux.
find_package(muparser REQUIRED GLOBAL)
set_property(TARGET muparser::muparser APPEND PROPERTY INTERFACE_COMPILE_OPTIONS -U_UNICODE)
