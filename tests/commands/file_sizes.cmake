# The commands stay a thin shell: no source file in FOLDER has more than MOST lines. Run with
# -DFOLDER=<folder> -DMOST=<lines>.

cmake_minimum_required(VERSION 3.25)

file(GLOB sources "${FOLDER}/*.cpp" "${FOLDER}/*.h")
if(NOT sources)
  message(FATAL_ERROR "no source file in ${FOLDER}")
endif()
set(failures "")
foreach(source IN LISTS sources)
  file(READ "${source}" text)
  string(REGEX MATCHALL "\n" ends "${text}")
  list(LENGTH ends lines)
  if(lines GREATER MOST)
    get_filename_component(name "${source}" NAME)
    string(APPEND failures "${name}: ${lines} lines\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "Files over ${MOST} lines in ${FOLDER}:\n${failures}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files, none over ${MOST} lines")
