# Turns the fractals' keys file into the demo's constant table, refusing a file that breaks a rule:
#   cmake -DIN=tav-fractals.keys -DOUT=fractals_key_table.hpp -P keys_table.cmake
# A refusal is one line, "FILE:LINE: what is wrong", and a failure status; OUT is then left as it was.
cmake_minimum_required(VERSION 3.25)

set(track_names juliaXunit juliaYunit phoenixXunit phoenixYunit mixunit)
set(curve_names ease hold linear smoothstep)

if(NOT DEFINED IN OR NOT DEFINED OUT)
  message(FATAL_ERROR "usage: cmake -DIN=FILE.keys -DOUT=HEADER -P keys_table.cmake")
endif()
if(NOT EXISTS "${IN}")
  message(NOTICE "${IN}:1: the keys file cannot be read")
  message(FATAL_ERROR "keys file refused")
endif()
file(READ "${IN}" text)

function(refuse line reason)
  message(NOTICE "${IN}:${line}: ${reason}")
  message(FATAL_ERROR "keys file refused")
endfunction()

# The line of an offset into the file.
function(line_at offset out)
  string(SUBSTRING "${text}" 0 ${offset} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks count)
  math(EXPR line "${count} + 1")
  set(${out} ${line} PARENT_SCOPE)
endfunction()

# string(JSON) names no place for a rule broken, so the place is found by its text: the track's
# name, then the track's keys counted by their opening braces.
function(line_of_track track out)
  string(FIND "${text}" "\"${track}\"" at)
  if(at LESS 0)
    set(at 0)
  endif()
  line_at(${at} line)
  set(${out} ${line} PARENT_SCOPE)
endfunction()

# The offset of a member's name after the track's: the track's own offset when the member is not
# named, -1 when the track is not.
function(track_member_offset track member out)
  string(FIND "${text}" "\"${track}\"" at)
  if(at GREATER_EQUAL 0)
    string(SUBSTRING "${text}" ${at} -1 rest)
    string(FIND "${rest}" "\"${member}\"" member_at)
    if(member_at GREATER_EQUAL 0)
      math(EXPR at "${at} + ${member_at}")
    endif()
  endif()
  set(${out} ${at} PARENT_SCOPE)
endfunction()

function(line_of_track_member track member out)
  track_member_offset(${track} ${member} at)
  if(at LESS 0)
    set(${out} 1 PARENT_SCOPE)
    return()
  endif()
  line_at(${at} line)
  set(${out} ${line} PARENT_SCOPE)
endfunction()

function(line_of_key track index out)
  string(FIND "${text}" "\"${track}\"" track_at)
  track_member_offset(${track} keys at)
  if(at LESS 0)
    set(${out} 1 PARENT_SCOPE)
    return()
  endif()
  if(at EQUAL track_at)
    line_at(${at} line)
    set(${out} ${line} PARENT_SCOPE)
    return()
  endif()
  foreach(i RANGE ${index})
    string(SUBSTRING "${text}" ${at} -1 rest)
    string(FIND "${rest}" "{" brace)
    if(brace LESS 0)
      break()
    endif()
    math(EXPR at "${at} + ${brace} + 1")
  endforeach()
  math(EXPR at "${at} - 1")
  line_at(${at} line)
  set(${out} ${line} PARENT_SCOPE)
endfunction()

# The members of an object, refusing any that is not one of the names allowed.
function(check_members line what allowed)
  string(JSON count LENGTH "${text}" ${ARGN})
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON name MEMBER "${text}" ${ARGN} ${i})
      if(NOT name IN_LIST allowed)
        refuse(${line} "${what} has an unknown member \"${name}\"")
      endif()
    endforeach()
  endif()
endfunction()

function(require_type line what type)
  string(JSON found ERROR_VARIABLE missing TYPE "${text}" ${ARGN})
  if(missing)
    refuse(${line} "${what} is missing")
  endif()
  if(NOT found STREQUAL type)
    string(TOLOWER "${type}" wanted)
    refuse(${line} "${what} is not a ${wanted}")
  endif()
endfunction()

# A number as a float can hold it: JSON has no infinity, but a literal too large for a float is one.
function(check_number line what number)
  if(number MATCHES "[iI][nN][fF]|[nN][aA][nN]")
    refuse(${line} "${what} is not a finite number")
  endif()
  # string(JSON) gives a number as the shortest text of its double, one digit before the point: the
  # double nearest 1e38, which the tools refuse, comes back as 9.9999999999999998e+37.
  if(number MATCHES "^-?([0-9.]+)[eE]\\+?([0-9]+)$")
    set(mantissa ${CMAKE_MATCH_1})
    set(exponent ${CMAKE_MATCH_2})
    if(exponent GREATER 37 OR (exponent EQUAL 37 AND mantissa STRGREATER_EQUAL "9.9999999999999998"))
      refuse(${line} "${what} (${number}) is not a finite number below 1e38")
    endif()
  endif()
endfunction()

# A literal of the double that the text names, narrowed to float as the tools narrow it.
function(float_literal number out)
  if(NOT number MATCHES "[.eE]")
    string(APPEND number ".0")
  endif()
  set(${out} "static_cast<float>(${number})" PARENT_SCOPE)
endfunction()

string(JSON root_type ERROR_VARIABLE parse_error TYPE "${text}")
if(parse_error)
  set(line 1)
  if(parse_error MATCHES "Line ([0-9]+)")
    set(line ${CMAKE_MATCH_1})
  endif()
  string(REGEX REPLACE "^.*Column [0-9]+[ \n]*" "" reason "${parse_error}")
  string(REGEX REPLACE "[ \n]+" " " reason "${reason}")
  string(STRIP "${reason}" reason)
  refuse(${line} "not JSON: ${reason}")
endif()
if(NOT root_type STREQUAL "OBJECT")
  refuse(1 "the keys file is not a JSON object")
endif()
check_members(1 "the keys file" "version;tracks")
require_type(1 "\"version\"" NUMBER version)
string(JSON version GET "${text}" version)
if(NOT version EQUAL 1)
  string(FIND "${text}" "\"version\"" at)
  line_at(${at} line)
  refuse(${line} "version ${version} is not known (this build reads version 1)")
endif()
require_type(1 "\"tracks\"" OBJECT tracks)
string(JSON track_count LENGTH "${text}" tracks)
if(track_count GREATER 0)
  math(EXPR last "${track_count} - 1")
  foreach(i RANGE ${last})
    string(JSON name MEMBER "${text}" tracks ${i})
    if(NOT name IN_LIST track_names)
      line_of_track("${name}" line)
      refuse(${line} "\"tracks\" has an unknown member \"${name}\"")
    endif()
  endforeach()
endif()

set(table "")
set(entries "")
foreach(track IN LISTS track_names)
  line_of_track(${track} track_line)
  require_type(${track_line} "the track \"${track}\"" OBJECT tracks ${track})
  check_members(${track_line} "the track \"${track}\"" "input;keys" tracks ${track})
  require_type(${track_line} "the input of \"${track}\"" STRING tracks ${track} input)
  string(JSON input GET "${text}" tracks ${track} input)
  if(NOT input STREQUAL "time" AND NOT input STREQUAL "cycle")
    line_of_track_member(${track} input input_line)
    refuse(${input_line} "the input of \"${track}\" is \"${input}\", not \"time\" or \"cycle\"")
  endif()
  require_type(${track_line} "the keys of \"${track}\"" ARRAY tracks ${track} keys)
  string(JSON key_count LENGTH "${text}" tracks ${track} keys)
  if(key_count EQUAL 0)
    refuse(${track_line} "the track \"${track}\" has no keys")
  endif()
  math(EXPR last "${key_count} - 1")
  set(keys "")
  unset(previous_time)
  foreach(i RANGE ${last})
    line_of_key(${track} ${i} key_line)
    set(what "key ${i} of \"${track}\"")
    require_type(${key_line} "${what}" OBJECT tracks ${track} keys ${i})
    check_members(${key_line} "${what}" "time;value;curve" tracks ${track} keys ${i})
    require_type(${key_line} "the time of ${what}" NUMBER tracks ${track} keys ${i} time)
    require_type(${key_line} "the value of ${what}" NUMBER tracks ${track} keys ${i} value)
    string(JSON time GET "${text}" tracks ${track} keys ${i} time)
    string(JSON value GET "${text}" tracks ${track} keys ${i} value)
    check_number(${key_line} "the time of ${what}" "${time}")
    check_number(${key_line} "the value of ${what}" "${value}")
    if(DEFINED previous_time AND NOT time GREATER previous_time)
      refuse(${key_line} "the time of ${what} (${time}) is not after the key before it (${previous_time})")
    endif()
    set(previous_time ${time})
    set(curve hold)
    string(JSON curve_type ERROR_VARIABLE no_curve TYPE "${text}" tracks ${track} keys ${i} curve)
    if(NOT no_curve)
      if(NOT curve_type STREQUAL "STRING")
        refuse(${key_line} "the curve of ${what} is not a string")
      endif()
      string(JSON curve GET "${text}" tracks ${track} keys ${i} curve)
      if(NOT curve IN_LIST curve_names)
        refuse(${key_line} "the curve \"${curve}\" of ${what} is not one of ease, hold, linear, smoothstep")
      endif()
    endif()
    float_literal(${time} time_literal)
    float_literal(${value} value_literal)
    string(APPEND keys "    {${time_literal}, ${value_literal}, Curve::${curve}},\n")
  endforeach()
  string(APPEND table "inline constexpr Key ${track}[] = {\n${keys}};\n")
  string(APPEND entries "    {TrackInput::${input}, ${track}},\n")
endforeach()

get_filename_component(source_name "${IN}" NAME)
set(header "// The demo's built-in keys, generated from ${source_name} by keys_table.cmake.
#pragma once

#include <array>
#include <span>

#include \"tavolune/key_track.hpp\"

namespace brelvik::tavolune::built_in_keys {

struct Track {
    TrackInput input;
    std::span<const Key> keys;
};

${table}
// In the order of fractals_track_names.
inline constexpr std::array<Track, 5> tracks = {{
${entries}}};

}  // namespace brelvik::tavolune::built_in_keys
")
# Written only when it changes, so that a save of the same keys rebuilds nothing.
file(CONFIGURE OUTPUT "${OUT}" CONTENT "${header}" @ONLY)
