# Shared helpers for the project's targets.

option(VELMO_PCH "Precompile the Qt and standard headers every unit includes" ON)

# Qt's core types and the standard library, included by nearly every unit: parsed once per target
# instead of once per unit (about two seconds of each unit's compile under the sanitizers).
set(VELMO_CABECALHOS_COMUNS <QString> <QStringList> <QVariant> <QDateTime> <QByteArray> <QFile>
    <QDir> <QFileInfo> <memory> <string> <vector> <functional> <optional>)

# velmo_library(NAME SOURCES... ) is a static library whose public headers sit beside its sources.
function(velmo_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  if(VELMO_PCH)
    target_precompile_headers(${name} PRIVATE ${VELMO_CABECALHOS_COMUNS})
  endif()
endfunction()

# velmo_test(NAME SOURCES... LIBS libs...) builds a GoogleTest executable and registers its tests.
function(velmo_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  # Each test program takes the C locale from the environment, as the programs do at start-up.
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/local_do_ambiente.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  # Test code is compiled without optimisation: its long test bodies take more than twice as long
  # to optimise under the sanitizers, and the code under test keeps the build's own level.
  target_compile_options(${name} PRIVATE -O0 -g)
  if(VELMO_PCH)
    target_precompile_headers(${name} PRIVATE ${VELMO_CABECALHOS_COMUNS} <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    # One variable only: the discovery script splits a list value into separate properties.
    # Widget tests choose the offscreen platform themselves; test.sh exports it as well.
    PROPERTIES ENVIRONMENT "VELMO_BIN=${CMAKE_BINARY_DIR}/bin")
endfunction()
