# Qt's headers, parsed once per library and once for all the test programs
# of a kind instead of once per source: most of a build's time on a small
# machine. CH8BIS_PCH=OFF builds without (to check that every source names
# what it includes).
option(CH8BIS_PCH "Precompile the Qt headers most sources include" ON)

set(ch8bis_pch_core
    <algorithm> <functional> <memory> <optional> <vector>
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QString>
    <QStringList>)
set(ch8bis_pch_gui ${ch8bis_pch_core} <QColor> <QFont> <QImage> <QPainter>)
set(ch8bis_pch_widgets ${ch8bis_pch_gui} <QApplication> <QLabel> <QLineEdit> <QPushButton> <QTimer>
    <QWidget>)

# core, gui or widgets: the most a target reaches through what it links.
function(ch8bis_qt_kind out)
  set(kind core)
  set(seen "")
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo lib)
    if(lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    if(lib MATCHES "^Qt6::(Widgets|PrintSupport|Charts)$")
      set(kind widgets)
    elseif(lib STREQUAL "Qt6::Gui" AND kind STREQUAL "core")
      set(kind gui)
    elseif(lib MATCHES "^ch8bis_" AND TARGET ${lib})
      get_target_property(next ${lib} INTERFACE_LINK_LIBRARIES)
      if(next)
        list(APPEND todo ${next})
      endif()
      get_target_property(type ${lib} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(next ${lib} LINK_LIBRARIES)
        if(next)
          list(APPEND todo ${next})
        endif()
      endif()
    endif()
  endwhile()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# A library: its own precompiled headers, for the Qt it links.
function(ch8bis_precompile target)
  if(NOT CH8BIS_PCH)
    return()
  endif()
  get_target_property(libs ${target} LINK_LIBRARIES)
  ch8bis_qt_kind(kind ${libs})
  target_precompile_headers(${target} PRIVATE ${ch8bis_pch_${kind}})
endfunction()

# A test program: the headers of the test programs of its kind in its folder,
# made once (Qt Test names the folder in a definition of its own).
function(ch8bis_precompile_test target)
  if(NOT CH8BIS_PCH)
    return()
  endif()
  get_target_property(libs ${target} LINK_LIBRARIES)
  ch8bis_qt_kind(kind ${libs})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "${folder}" folder)
  set(holder ch8bis_pch_${folder}_${kind})
  if(NOT TARGET ${holder})
    # A program itself, so that it is compiled as the test programs are.
    file(WRITE ${PROJECT_BINARY_DIR}/pch/${holder}.cpp "int main() { return 0; }\n")
    add_executable(${holder} EXCLUDE_FROM_ALL ${PROJECT_BINARY_DIR}/pch/${holder}.cpp)
    set(qt Qt6::Core)
    if(kind STREQUAL "gui")
      set(qt Qt6::Gui)
    elseif(kind STREQUAL "widgets")
      set(qt Qt6::Widgets)
    endif()
    target_link_libraries(${holder} PRIVATE Qt6::Test ${qt} ch8bis_warnings)
    target_precompile_headers(${holder} PRIVATE ${ch8bis_pch_${kind}} <QTest>)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()
