# One helper per kind of target. Strict warnings and the floating-point rules are applied here,
# so that every target of the project is built the same way.

function(mivok_apply_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -ffp-contract=off)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # g++ 12 at -O3 reports -Wrestrict inside its own std::string code for plain concatenations
    # (a false alarm of that release); every other warning stays on.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(MIVOK_SANITIZE)
    # float-divide-by-zero stays off: the program relies on IEEE results of division by zero.
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined,float-cast-overflow
                                             -fno-sanitize-recover=all
                                             -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined,float-cast-overflow)
  endif()
endfunction()

# mivok_library(NAME folder DEPENDS lib...): the library of one src/ folder, built from every .cpp
# in it. A folder without sources yet is a header-only (INTERFACE) library.
function(mivok_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXTERNAL" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(mivok_${name} STATIC ${sources})
    target_include_directories(mivok_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(mivok_${name} PUBLIC ${ARG_DEPENDS} ${ARG_EXTERNAL})
    mivok_apply_warnings(mivok_${name})
  else()
    add_library(mivok_${name} INTERFACE)
    target_include_directories(mivok_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(mivok_${name} INTERFACE ${ARG_DEPENDS} ${ARG_EXTERNAL})
  endif()
endfunction()

# mivok_test(NAME folder LIBS lib...): one GoogleTest program from every .cpp in tests/<folder>.
function(mivok_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name}_tests PRIVATE
    MIVOK_SOURCE_DIR="${PROJECT_SOURCE_DIR}" MIVOK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  mivok_apply_warnings(${name}_tests)
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${name})
endfunction()
