# The build refuses each bad keys file of bad_keys/ with its file, line and reason, and writes no
# table; it takes the shipped file.
#   cmake -DSOURCE=<repository> -DWORK=<scratch folder> -P keys_refusal_test.cmake
set(generator ${SOURCE}/cmake/keys_table.cmake)
set(cases ${SOURCE}/tests/tavolune/bad_keys)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${CMAKE_COMMAND} -DIN=${SOURCE}/src/tavolune/shaders/tav-fractals.keys
                        -DOUT=${WORK}/shipped.hpp -P ${generator}
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/shipped.hpp)
  message(FATAL_ERROR "the shipped keys file was refused: ${errors}")
endif()

file(STRINGS ${cases}/refusals.txt refusals REGEX "^[^#]")
list(LENGTH refusals count)
if(count LESS 5)
  message(FATAL_ERROR "only ${count} cases in refusals.txt")
endif()
set(failures "")
foreach(refusal IN LISTS refusals)
  string(REPLACE "|" ";" fields "${refusal}")
  list(GET fields 0 name)
  list(GET fields 1 line)
  list(GET fields 2 reason)
  execute_process(COMMAND ${CMAKE_COMMAND} -DIN=${cases}/${name} -DOUT=${WORK}/${name}.hpp
                          -P ${generator}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(FIND "${errors}" "${cases}/${name}:${line}: ${reason}" at)
  if(status EQUAL 0)
    string(APPEND failures "${name}: taken\n")
  elseif(at LESS 0)
    string(APPEND failures "${name}: wanted \"${name}:${line}: ${reason}\", got:\n${errors}\n")
  elseif(EXISTS ${WORK}/${name}.hpp)
    string(APPEND failures "${name}: refused but a table was written\n")
  endif()
endforeach()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
