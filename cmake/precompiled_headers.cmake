# Precompiled headers for the targets whose files all parse the same large
# headers: GoogleTest in every test program, Qt Widgets in the window. Each
# target compiles its own (the targets' flags differ); ccache caches both the
# header and the files that use it, since CMake passes it with -include.
option(LV_PCH "Precompile the headers shared by the tests and the window" ON)

set(LV_PCH_STD <string> <vector> <map> <memory> <functional> <algorithm> <sstream>
  <fstream> <filesystem> <chrono> <thread>)
set(LV_PCH_QT <QWidget> <QString> <QObject> <QPointer> <QTimer> <QApplication> <QDialog>
  <QLabel> <QPushButton> <QCheckBox> <QLineEdit> <QGroupBox> <QTabWidget> <QMessageBox>
  <QTreeWidget> <QHeaderView> <QVBoxLayout> <QHBoxLayout> <QGridLayout>)

# lv_precompile(target [GTEST] [QT])
function(lv_precompile target)
  if(NOT LV_PCH)
    return()
  endif()
  cmake_parse_arguments(PCH "GTEST;QT" "" "" ${ARGN})
  set(headers ${LV_PCH_STD})
  if(PCH_GTEST)
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  if(PCH_QT)
    list(APPEND headers ${LV_PCH_QT})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
