# Fails when a source under the given folders of ROOT talks to a server through Api itself
# (Api::I().chat(…), .chatMultipart, .chatPublic, .calls, .callHistory, .dorvex…, .vestoRequest):
# screens, widgets and kits call a typed client in api/ (or their module's core) instead, so that
# action strings and paths live in one place. Api::I().headers() and .client() stay allowed.
#
#   cmake -DROOT=<app dir> -DDIRS=screens|widgets|kits [-DALLOW=<list file>] -P screen_server_calls.cmake
#
# The list file names files (relative to ROOT, one a line, "#" starts a comment) whose calls have
# not moved yet; a named file that no longer calls Api is reported so the list can shrink.
cmake_minimum_required(VERSION 3.25)
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
string(REPLACE "|" ";" dirs "${DIRS}")
set(ws "[ \t\r\n]*")
set(pattern "Api::I\\(\\)${ws}\\.${ws}(chat|chatMultipart|chatPublic|calls|callHistory|dorvex[A-Za-z]*|vestoRequest)${ws}\\(")

set(allowed "")
if(DEFINED ALLOW AND NOT ALLOW STREQUAL "")
  file(STRINGS ${ALLOW} lines)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(NOT line STREQUAL "")
      list(APPEND allowed ${line})
    endif()
  endforeach()
endif()

set(found "")
set(calling "")
foreach(dir IN LISTS dirs)
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp)
  foreach(f IN LISTS files)
    file(READ ${ROOT}/${f} text)
    string(REGEX MATCHALL "${pattern}" hits "${text}")
    if(hits)
      list(APPEND calling ${f})
      if(NOT f IN_LIST allowed)
        foreach(hit IN LISTS hits)
          string(REGEX REPLACE "[ \t\r\n]+" "" hit "${hit}")
          list(APPEND found "${f}: ${hit}")
        endforeach()
      endif()
    endif()
  endforeach()
endforeach()

set(stale "")
foreach(f IN LISTS allowed)
  if(NOT f IN_LIST calling)
    list(APPEND stale ${f})
  endif()
endforeach()

if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "these files call a server through Api directly; give the call a typed client in api/:\n${found}")
endif()
if(stale)
  string(REPLACE ";" "\n" stale "${stale}")
  message(WARNING "these files no longer call Api directly; remove them from ${ALLOW}:\n${stale}")
endif()
message(STATUS "no direct server calls under ${DIRS}")
