# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# `cpack` in the Windows build folder makes Quirza-<version>-win64-setup.exe (NSIS: Program Files,
# a Start-menu entry, the icon, the manual, an uninstaller) and Quirza-<version>-win64.zip, a
# portable folder that keeps its settings beside itself. Both hold the install tree: the program,
# quirza-calc, the manual and only what they load.
# Found through Qt's own targets, so that a native MSYS2 build lays out the same tree.
set(qt_dlls)
foreach(module Core Gui Widgets PrintSupport Svg)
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
# Both programs carry the manifest: Quirza in this resource file, quirza-calc in one of its own.
set(QUIRZA_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/Quirza.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Quirza.rc.in ${CMAKE_BINARY_DIR}/packaging/Quirza.rc @ONLY)
target_sources(Quirza PRIVATE ${CMAKE_BINARY_DIR}/packaging/Quirza.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/packaging/Quirza.rc TARGET_DIRECTORY Quirza
  PROPERTIES OBJECT_DEPENDS "${quirza_ico};${QUIRZA_MANIFEST}")
add_dependencies(Quirza quirza_ico)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Manifest.rc.in ${CMAKE_BINARY_DIR}/packaging/Manifest.rc @ONLY)
target_sources(quirza-calc PRIVATE ${CMAKE_BINARY_DIR}/packaging/Manifest.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/packaging/Manifest.rc TARGET_DIRECTORY quirza-calc
  PROPERTIES OBJECT_DEPENDS ${QUIRZA_MANIFEST})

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
set(CPACK_NSIS_PACKAGE_NAME Quirza)
set(CPACK_NSIS_DISPLAY_NAME Quirza)
set(CPACK_NSIS_MUI_ICON ${quirza_ico})
set(CPACK_NSIS_MUI_UNIICON ${quirza_ico})
set(CPACK_NSIS_INSTALLED_ICON_NAME Quirza.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

# The shortcuts are made here rather than through CPACK_PACKAGE_EXECUTABLES, whose links point
# into a bin folder this tree does not have (the program sits at its top), and whose names would
# be English whatever the installer's language. The installer speaks the system's language
# (CPack's script loads NSIS's languages, Simplified Chinese among them); CPack's script is UTF-8
# with a BOM, so the Chinese names can stand in it. $LANGUAGE 2052 is Simplified Chinese.
# No address for Add/Remove Programs' "about" link: the project has no web page of its own yet.
cmake_path(SET quirza_manual NORMALIZE "${QUIRZA_DATA_DIR}/Quirza.html")
string(REPLACE "/" "\\" quirza_manual "${quirza_manual}")
# A 64-bit installer (Debian's NSIS has the stub), which runs where only 64-bit Windows programs
# run, as under a 64-bit-only Wine, and sees the 64-bit Program Files and registry.
string(CONFIGURE [=[Target amd64-unicode
; The pages carry no line of the tool that made the installer. (CPack's own setting of it
; writes a /TRIM option that NSIS takes only when it runs on Windows.)
BrandingText " "
!include FileFunc.nsh
Var QuirzaManualLink
Var QuirzaUninstallLink
Var QuirzaDesktopText
; The last page: Run Quirza (as the user who started the installer rather than as its
; administrator: Explorer starts it) and an optional desktop shortcut.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION QuirzaRun
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_TEXT $QuirzaDesktopText
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION QuirzaDesktopShortcut
Function QuirzaRun
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\Quirza.exe"'
FunctionEnd
Function QuirzaDesktopShortcut
  CreateShortCut "$DESKTOP\Quirza.lnk" "$INSTDIR\Quirza.exe"
FunctionEnd]=] CPACK_NSIS_DEFINES @ONLY)
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS [=[
  StrCpy $QuirzaManualLink "Quirza manual"
  StrCpy $QuirzaUninstallLink ""
  StrCpy $QuirzaDesktopText "Create a desktop shortcut"
  StrCmp $LANGUAGE 2052 0 +4
    StrCpy $QuirzaManualLink "Quirza 使用说明"
    StrCpy $QuirzaUninstallLink "卸载 Quirza"
    StrCpy $QuirzaDesktopText "在桌面上创建快捷方式"]=])
string(CONFIGURE [=[
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Quirza.lnk" "$INSTDIR\Quirza.exe"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\$QuirzaManualLink.lnk" "$INSTDIR\@quirza_manual@"]=]
  CPACK_NSIS_CREATE_ICONS_EXTRA @ONLY)
# After CPack's script has made its Uninstall.lnk. The size Add/Remove Programs shows is what was
# installed, in KiB. /DESKTOP makes the desktop shortcut in a silent installation.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [=[
  StrCmp $QuirzaUninstallLink "" +2
    Rename "$SMPROGRAMS\$STARTMENU_FOLDER\Uninstall.lnk" "$SMPROGRAMS\$STARTMENU_FOLDER\$QuirzaUninstallLink.lnk"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/DESKTOP" $R1
  IfErrors +2
    Call QuirzaDesktopShortcut
  ${GetSize} "$INSTDIR" "/S=0K" $R0 $R1 $R2
  WriteRegDWORD SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quirza" "EstimatedSize" $R0
  ; The experiment sheet opens with a double-click: a type of our own, which .qzlab names, where
  ; the installer installs (SHCTX: all users, or the user who installs without administrator).
  WriteRegStr SHCTX "Software\Classes\Quirza.Experiment" "" "Quirza实验记录表 Quirza experiment sheet"
  WriteRegStr SHCTX "Software\Classes\Quirza.Experiment\DefaultIcon" "" "$INSTDIR\Quirza.exe,0"
  WriteRegStr SHCTX "Software\Classes\Quirza.Experiment\shell\open\command" "" '"$INSTDIR\Quirza.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\.qzlab" "" "Quirza.Experiment"
  WriteRegStr SHCTX "Software\Classes\.qzlab\OpenWithProgids" "Quirza.Experiment" ""
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)']=])
# Exactly what the installer wrote: .qzlab keeps a program that took it over since, and a key
# goes only when nothing else is left in it.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS [=[
  ReadRegStr $R0 SHCTX "Software\Classes\.qzlab" ""
  StrCmp $R0 "Quirza.Experiment" 0 +2
    DeleteRegValue SHCTX "Software\Classes\.qzlab" ""
  DeleteRegValue SHCTX "Software\Classes\.qzlab\OpenWithProgids" "Quirza.Experiment"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.qzlab\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.qzlab"
  DeleteRegKey SHCTX "Software\Classes\Quirza.Experiment"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)']=])
# Whatever the uninstaller's language, the links of either.
set(CPACK_NSIS_DELETE_ICONS_EXTRA [=[
  Delete "$SMPROGRAMS\$MUI_TEMP\Quirza.lnk"
  Delete "$SMPROGRAMS\$MUI_TEMP\Quirza manual.lnk"
  Delete "$SMPROGRAMS\$MUI_TEMP\Quirza 使用说明.lnk"
  Delete "$SMPROGRAMS\$MUI_TEMP\卸载 Quirza.lnk"
  Delete "$DESKTOP\Quirza.lnk"]=])
# The values above are NSIS script, quotes and backslashes included, and reach it as they stand.
set(CPACK_VERBATIM_VARIABLES YES)
include(CPack)
