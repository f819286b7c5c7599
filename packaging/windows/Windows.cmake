# `cpack` in the Windows build folder makes Quirza-<version>-win64-setup.exe (NSIS: Program Files,
# a Start-menu entry, the icon, the manual, an uninstaller) and Quirza-<version>-win64.zip, a
# portable folder that keeps its settings beside itself. Both hold the install tree: the program,
# quirza-calc, the manual and only what they load.
# Found through Qt's own targets, so that a native MSYS2 build lays out the same tree.
set(qt_dlls)
foreach(module Core Gui Widgets PrintSupport Svg Charts OpenGL OpenGLWidgets)
  list(APPEND qt_dlls $<TARGET_FILE:Qt6::${module}>)
endforeach()
install(FILES ${qt_dlls} ${QUIRZA_MINGW_RUNTIME} DESTINATION .)
# PNG is built into Qt and SVG is written through Qt SVG: no image format plugins are needed.
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/qt.conf DESTINATION .)
# Qt's own strings for the system's language: the same files on every platform (the cross-build's
# set-up copies Debian's into the Qt tree).
find_path(QUIRZA_QT_TRANSLATIONS_DIR qtbase_zh_CN.qm
  PATHS ${QUIRZA_WIN_QT_DIR}/translations ${QUIRZA_WIN_QT_DIR}/share/qt6/translations
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(GLOB quirza_qt_qm ${QUIRZA_QT_TRANSLATIONS_DIR}/qtbase_*.qm)
install(FILES ${quirza_qt_qm} DESTINATION translations)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION . RENAME copyright.txt)

# The icon of the program and the installer, from the PNGs drawn for the desktop.
qt_add_executable(quirza_make_ico ${CMAKE_CURRENT_LIST_DIR}/MakeIco.cpp)
target_link_libraries(quirza_make_ico PRIVATE Qt6::Gui)
set(quirza_ico ${CMAKE_BINARY_DIR}/packaging/Quirza.ico)
set(quirza_ico_pngs)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND quirza_ico_pngs ${CMAKE_BINARY_DIR}/app/icons/${QUIRZA_APP_ID}-${size}.png)
endforeach()
add_custom_command(OUTPUT ${quirza_ico}
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:quirza_make_ico> ${quirza_ico}
    ${quirza_ico_pngs}
  DEPENDS quirza_make_ico quirza_icons ${quirza_ico_pngs}
  COMMENT "Making the program's .ico")
add_custom_target(quirza_ico ALL DEPENDS ${quirza_ico})

set(QUIRZA_ICO ${quirza_ico})
configure_file(${CMAKE_CURRENT_LIST_DIR}/Quirza.rc.in ${CMAKE_BINARY_DIR}/packaging/Quirza.rc @ONLY)
target_sources(Quirza PRIVATE ${CMAKE_BINARY_DIR}/packaging/Quirza.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/packaging/Quirza.rc TARGET_DIRECTORY Quirza
  PROPERTIES OBJECT_DEPENDS ${quirza_ico})
add_dependencies(Quirza quirza_ico)

configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackOptions.cmake.in
  ${CMAKE_BINARY_DIR}/packaging/CPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/CPackOptions.cmake)
set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_PACKAGE_NAME Quirza)
set(CPACK_PACKAGE_VENDOR "The Quirza team")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quirza)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Quirza)
set(CPACK_STRIP_FILES ON)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# A 64-bit installer (Debian's NSIS has the stub), which runs where only 64-bit Windows programs
# run, as under a 64-bit-only Wine, and sees the 64-bit Program Files and registry.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_PACKAGE_NAME Quirza)
set(CPACK_NSIS_DISPLAY_NAME Quirza)
set(CPACK_NSIS_MUI_ICON ${quirza_ico})
set(CPACK_NSIS_MUI_UNIICON ${quirza_ico})
set(CPACK_NSIS_INSTALLED_ICON_NAME Quirza.exe)
set(CPACK_NSIS_URL_INFO_ABOUT ${PROJECT_HOMEPAGE_URL})
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# The Start menu: the program and its manual.
set(CPACK_PACKAGE_EXECUTABLES Quirza Quirza)
set(CPACK_NSIS_MENU_LINKS "${QUIRZA_DATA_DIR}/Quirza.html" "Quirza manual")
include(CPack)
