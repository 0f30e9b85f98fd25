# Shared helpers for the project's targets.

option(VELMO_PCH "Precompile the Qt and standard headers every unit includes" ON)

# Qt's core types and the standard library, included by nearly every unit: parsed once instead of
# once per unit (about two seconds of each unit's compile under the sanitizers). One precompiled
# header serves every library and one every test program: built per target, the headers cost about
# ten seconds each under the sanitizers, most of what they save.
set(VELMO_CABECALHOS_COMUNS <QString> <QStringList> <QVariant> <QDateTime> <QByteArray> <QFile>
    <QDir> <QFileInfo> <memory> <string> <vector> <functional> <optional>)

# velmo_pch(ALVO MODELO...) makes ALVO use the precompiled header of the target MODELO, a library
# of one empty unit made on first use with the same flags as the targets that share it.
function(velmo_pch alvo modelo)
  if(NOT TARGET ${modelo})
    add_library(${modelo} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch_vazio.cpp)
    set_target_properties(${modelo} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${modelo} PRIVATE ${ARGN})
    if(modelo STREQUAL "velmo_pch_testes")
      target_compile_options(${modelo} PRIVATE -O0 -g)
      target_precompile_headers(${modelo} PRIVATE ${VELMO_CABECALHOS_COMUNS} <gtest/gtest.h> <gmock/gmock.h>)
    else()
      target_precompile_headers(${modelo} PRIVATE ${VELMO_CABECALHOS_COMUNS})
    endif()
  endif()
  target_precompile_headers(${alvo} REUSE_FROM ${modelo})
endfunction()

# Units whose file-local names clash with a neighbour's when units are compiled together
# (VELMO_UNITY): each is compiled on its own.
set(VELMO_UNIDADES_AVULSAS
  app/ferramentas/desfazer.cpp app/ferramentas/exportacao_planilha.cpp app/verificacao_ncm.cpp
  dblayer/abertura/senha_versao.cpp dblayer/dados/consultas.cpp engine/local/definicoes/definicao_tabela.cpp
  app/correcao_ncm.cpp dblayer/dados/edicao.cpp
  engine/local/observacao_alteracoes.cpp engine/odbc/tipos.cpp tests/dblayer/construtores/test_construtores_formato.cpp)
function(velmo_avulsas)
  foreach(fonte ${ARGN})
    get_filename_component(absoluto ${fonte} ABSOLUTE)
    file(RELATIVE_PATH relativo ${PROJECT_SOURCE_DIR} ${absoluto})
    if(relativo IN_LIST VELMO_UNIDADES_AVULSAS)
      set_source_files_properties(${fonte} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# velmo_library(NAME SOURCES... ) is a static library whose public headers sit beside its sources.
function(velmo_library name)
  add_library(${name} STATIC ${ARGN})
  velmo_avulsas(${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  if(VELMO_PCH)
    velmo_pch(${name} velmo_pch_bibliotecas Qt6::Core)
  endif()
endfunction()

# velmo_test(NAME SOURCES... LIBS libs...) builds a GoogleTest executable and registers its tests.
function(velmo_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  # Each test program takes the C locale from the environment, as the programs do at start-up.
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/local_do_ambiente.cpp)
  velmo_avulsas(${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  # Test code is compiled without optimisation: its long test bodies take more than twice as long
  # to optimise under the sanitizers, and the code under test keeps the build's own level.
  target_compile_options(${name} PRIVATE -O0 -g)
  if(VELMO_PCH)
    velmo_pch(${name} velmo_pch_testes Qt6::Core GTest::gtest GTest::gmock)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    # One variable only: the discovery script splits a list value into separate properties.
    # Widget tests choose the offscreen platform themselves; test.sh exports it as well.
    PROPERTIES ENVIRONMENT "VELMO_BIN=${CMAKE_BINARY_DIR}/bin")
endfunction()
