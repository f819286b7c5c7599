# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Qt's headers are most of what a window's or a test's file costs to compile. They are parsed once
# a build into two precompiled headers, one over QtCore and one over the widgets, which every
# target reuses (quirza_target_defaults picks by what the target links). GCC only: a header made
# under other flags is then read as if it were not there (with a warning), where clang refuses the
# file. A file or target with options of its own (numeric's exact arithmetic, muparser's users on
# Windows) compiles without it.
option(QUIRZA_PCH "Precompiled Qt headers shared by the targets (GCC)" ON)
set(QUIRZA_PCH_ENABLED OFF)
if(QUIRZA_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT QUIRZA_FUZZ)
  set(QUIRZA_PCH_ENABLED ON)
endif()

set(quirza_pch_core
  <QByteArray> <QChar> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument>
  <QJsonObject> <QList> <QLocale> <QMap> <QObject> <QRegularExpression> <QString> <QStringList>
  <QStringView> <QVariant>
  <algorithm> <cmath> <functional> <memory> <optional> <string> <vector>)
set(quirza_pch_widgets ${quirza_pch_core}
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QGroupBox>
  <QHBoxLayout> <QImage> <QLabel> <QLineEdit> <QMainWindow> <QMenu> <QPainter> <QPlainTextEdit>
  <QPushButton> <QScrollBar> <QSpinBox> <QTableWidget> <QTimer> <QVBoxLayout> <QWidget>)

# The precompiled header for 'target', by what it links; called by quirza_target_defaults.
function(quirza_target_pch target)
  if(NOT QUIRZA_PCH_ENABLED OR target MATCHES "^quirza_pch_")
    return()
  endif()
  get_target_property(libs ${target} LINK_LIBRARIES)
  # muparser's narrow strings take Qt's _UNICODE away (cmake/Windows.cmake), which the shared
  # header was made with.
  if(WIN32 AND libs MATCHES "muparser")
    return()
  endif()
  if(libs MATCHES "Qt6::Widgets|quirza_[a-z]+_ui|quirza_app|quirza_test_support")
    target_precompile_headers(${target} REUSE_FROM quirza_pch_widgets)
  elseif(libs MATCHES "Qt6::|quirza_")
    target_precompile_headers(${target} REUSE_FROM quirza_pch_core)
  endif()
endfunction()

if(QUIRZA_PCH_ENABLED)
  foreach(kind core widgets)
    add_library(quirza_pch_${kind} OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch/Empty.cpp)
    if(kind STREQUAL core)
      target_link_libraries(quirza_pch_${kind} PRIVATE Qt6::Core)
    else()
      target_link_libraries(quirza_pch_${kind} PRIVATE Qt6::Widgets)
    endif()
    set_target_properties(quirza_pch_${kind} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    quirza_target_defaults(quirza_pch_${kind})
    target_precompile_headers(quirza_pch_${kind} PRIVATE ${quirza_pch_${kind}})
  endforeach()
endif()
