# One helper per kind of target. Warnings and the floating-point rules are applied here, so that
# every target of the project is built the same way.

# The warnings every target is built with (the program, its tests, benchmarks and fuzz targets),
# among them those about shadowed names and implicit conversions that may change a value or its
# sign. MIVOK_WERROR makes each of them an error.
function(mivok_apply_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wsign-conversion -ffp-contract=off)
  if(MIVOK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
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

# mivok_library(NAME folder DEPENDS lib... EXTERNAL lib...): the static library of one src/
# folder, built from every .cpp in it.
function(mivok_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXTERNAL" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "mivok_library(${name}): no .cpp file in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  add_library(mivok_${name} STATIC ${sources})
  # Listed for the check that each library includes only the headers of those it links.
  set_property(GLOBAL APPEND PROPERTY MIVOK_LIBRARIES ${name})
  target_include_directories(mivok_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(mivok_${name} PUBLIC ${ARG_DEPENDS})
  foreach(external IN LISTS ARG_EXTERNAL)
    if(MIVOK_STATIC AND TARGET ${external})
      # A program marked MIVOK_STATIC_PROGRAM links the library's archives through the linker's
      # -l names; every other target links the shared libraries that were found.
      mivok_archive_names(${external} names)
      set(static_program $<BOOL:$<TARGET_PROPERTY:MIVOK_STATIC_PROGRAM>>)
      target_link_libraries(mivok_${name} PUBLIC "$<IF:${static_program},${names},${external}>")
    else()
      target_link_libraries(mivok_${name} PUBLIC ${external})
    endif()
  endforeach()
  mivok_apply_warnings(mivok_${name})
endfunction()

# mivok_archive_names(TARGET OUT): the libraries of an imported target, each shared library
# (/usr/lib/.../libpng16.so) written as the linker's -l name (-lpng16).
function(mivok_archive_names target out)
  get_target_property(libraries ${target} INTERFACE_LINK_LIBRARIES)
  set(names)
  if(NOT libraries)
    # A header-only library (CLI11, nlohmann-json) links nothing.
    set(libraries)
  endif()
  foreach(library IN LISTS libraries)
    if(library MATCHES "/lib([^/]+)\\.so[.0-9]*$")
      list(APPEND names -l${CMAKE_MATCH_1})
    else()
      list(APPEND names ${library})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# mivok_static_program(TARGET): links the program statically, with the archives of the libraries
# its folders use. With a static glibc the program must not reach the name service or dlopen:
# the linker warns about either, and its warnings fail this link.
function(mivok_static_program target)
  set_target_properties(${target} PROPERTIES MIVOK_STATIC_PROGRAM ON)
  # Sections that nothing references are left out: the plot libraries' archives bring much that
  # the program never calls, and every page of the program is mapped at each start.
  target_link_options(${target} PRIVATE -static LINKER:--fatal-warnings LINKER:--gc-sections)
endfunction()

# mivok_test(NAME folder LIBS lib...): one GoogleTest program from every .cpp in tests/<folder>.
function(mivok_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "mivok_test(${name}): no .cpp file in ${CMAKE_CURRENT_SOURCE_DIR}/${name}")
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
