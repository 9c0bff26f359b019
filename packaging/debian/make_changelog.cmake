cmake_minimum_required(VERSION 3.25)
# cmake -DCHANGES=doc/CHANGES.md -DVERSION=V -DMAINTAINER=M -DOUT=changelog.gz -P make_changelog.cmake
#
# Debian's changelog of a native package, from the project's list of
# changes: one entry for version V, each issue's heading ("### ...") an
# item and each of its lines ("- ...") a sub-item, wrapped to 79 columns;
# written compressed as Debian wants it (gzip -9n: no name, no time in it).
# The entry's date is now, or SOURCE_DATE_EPOCH's for a repeatable build.

# wrap(OUT TEXT FIRST_PREFIX NEXT_PREFIX): TEXT's words in lines of at most
# 79 columns, the first line starting with FIRST_PREFIX, the others with
# NEXT_PREFIX; a word longer than a line stands on a line of its own.
function(wrap out text first next)
  string(REGEX REPLACE "[ \t]+" ";" words "${text}")
  set(result "")
  set(line "${first}")
  set(line_has_word FALSE)
  foreach(word IN LISTS words)
    if(word STREQUAL "")
      continue()
    endif()
    string(LENGTH "${line} ${word}" length)
    if(line_has_word AND length GREATER 79)
      string(APPEND result "${line}\n")
      set(line "${next}${word}")
    elseif(line_has_word)
      string(APPEND line " ${word}")
    else()
      string(APPEND line "${word}")
    endif()
    set(line_has_word TRUE)
  endforeach()
  if(line_has_word)
    string(APPEND result "${line}\n")
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The pieces of the list: a heading or an item with the lines that
# continue it joined to it. The characters that CMake's lists give a
# meaning are held by control characters, one for one so that the lines'
# lengths stay right, until the text is written.
string(ASCII 1 semicolon)
string(ASCII 2 open)
string(ASCII 3 close)
string(ASCII 4 backslash)
file(READ "${CHANGES}" text)
string(REPLACE ";" "${semicolon}" text "${text}")
string(REPLACE "[" "${open}" text "${text}")
string(REPLACE "]" "${close}" text "${text}")
string(REPLACE "\\" "${backslash}" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(body "")
set(piece "")
set(piece_kind "")
macro(flush_piece)
  if(piece_kind STREQUAL "heading")
    wrap(text "${piece}:" "  * " "    ")
    string(APPEND body "${text}")
  elseif(piece_kind STREQUAL "item")
    wrap(text "${piece}" "    - " "      ")
    string(APPEND body "${text}")
  endif()
  set(piece "")
  set(piece_kind "")
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^###[ \t]+(.*)$")
    flush_piece()
    set(piece "${CMAKE_MATCH_1}")
    set(piece_kind heading)
  elseif(line MATCHES "^[-*][ \t]+(.*)$")
    flush_piece()
    set(piece "${CMAKE_MATCH_1}")
    set(piece_kind item)
  elseif(line MATCHES "^[ \t]+(.*)$" AND NOT piece_kind STREQUAL "")
    string(APPEND piece " ${CMAKE_MATCH_1}")
  else()
    flush_piece()  # a blank line, a round's or the file's heading, or prose
  endif()
endforeach()
flush_piece()
if(body STREQUAL "")
  set(body "  * Version ${VERSION}.\n")
endif()

string(REPLACE "${semicolon}" ";" body "${body}")
string(REPLACE "${open}" "[" body "${body}")
string(REPLACE "${close}" "]" body "${body}")
string(REPLACE "${backslash}" "\\" body "${body}")

string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
get_filename_component(out_dir "${OUT}" DIRECTORY)
set(plain "${out_dir}/changelog")
file(WRITE "${plain}"
     "stashbox (${VERSION}) unstable; urgency=medium\n\n${body}\n -- ${MAINTAINER}  ${date}\n")
execute_process(COMMAND gzip -9 -n -c "${plain}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${plain}")
endif()
