# tarvo_library(name [FOLDER dir] [ONLY files...] [EXCLUDE files...] [LIBS targets...])
# Builds src/<dir>/*.cpp (dir defaults to name) into the static library tarvo_<name>.
# A folder without sources yet still yields a target, so dependants can name it.
function(tarvo_library name)
  cmake_parse_arguments(ARG "" "FOLDER" "ONLY;EXCLUDE;LIBS" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${name})
  endif()
  set(dir ${CMAKE_SOURCE_DIR}/src/${ARG_FOLDER})
  if(ARG_ONLY)
    set(sources)
    foreach(f ${ARG_ONLY})
      if(EXISTS ${dir}/${f})
        list(APPEND sources ${dir}/${f})
      endif()
    endforeach()
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    foreach(f ${ARG_EXCLUDE})
      list(REMOVE_ITEM sources ${dir}/${f})
    endforeach()
  endif()
  if(sources)
    add_library(tarvo_${name} STATIC ${sources})
    target_include_directories(tarvo_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(tarvo_${name} PUBLIC ${ARG_LIBS})
  else()
    add_library(tarvo_${name} INTERFACE)
    target_include_directories(tarvo_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(tarvo_${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# tarvo_test(name SOURCES files... LIBS targets... [PROPERTIES name value...] [PACED filter])
# — one GoogleTest executable, run by ctest; the extra properties go to every test of the
# program. The tests that PACED names (a GoogleTest filter) count what the wall clock lets the
# program do, so they run alone, where a loaded machine cannot slow them (ctest -L realtime).
function(tarvo_test name)
  cmake_parse_arguments(ARG "" "PACED" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  # gtest_discover_tests hands a list-valued ENVIRONMENT over as separate words, so only one
  # variable goes that way; the folders are compiled in as well.
  target_compile_definitions(${name} PRIVATE TARVO_OUT_DIR="${TARVO_OUT}"
    TARVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TARVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(environment ENVIRONMENT "TARVO_OUT=${TARVO_OUT}")
  if(ARG_PACED)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_PACED}"
      PROPERTIES ${environment} ${ARG_PROPERTIES})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_PACED}"
      PROPERTIES ${environment} ${ARG_PROPERTIES} LABELS realtime RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${environment} ${ARG_PROPERTIES})
  endif()
endfunction()

# tarvo_bench(name SOURCES files... LIBS targets...) — one Google Benchmark executable.
function(tarvo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/bench)
endfunction()

# tarvo_tool(name [INSTALL] SOURCES files... LIBS targets...) — a program beside the show in the
# output folder; INSTALL puts it beside the show in bin/ by `cmake --install` too.
function(tarvo_tool name)
  cmake_parse_arguments(ARG "INSTALL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tools)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TARVO_OUT})
  if(ARG_INSTALL)
    install(TARGETS ${name})
  endif()
endfunction()
