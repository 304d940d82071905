# The app library is built from layers, each a static library of its own (see app/CMakeLists.txt).
#
#   quilta_add_layer(<target> EXPOSE <paths under app/> LINKS <layers and libraries it may use>)
#
# A layer's headers are reached through an include root of its own: a folder in the build tree
# that links to the layer's source folders and nothing else. A layer therefore sees its own
# headers and those of the layers it links, so an include against the direction (core including
# a widget, one feature including another's screens) fails to compile instead of slipping in.
set(QUILTA_APP_SOURCE_DIR ${PROJECT_SOURCE_DIR}/app)
set(QUILTA_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include)

# Unity builds: the sources of a target are compiled a few at a time in one translation unit,
# which saves parsing the same Qt headers over and over. Sources stay free of file-level names
# that would clash when compiled together (anonymous-namespace helpers get names of their own).
option(QUILTA_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
set(QUILTA_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")
function(quilta_unity target)
  if(QUILTA_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUILTA_UNITY_BATCH})
  endif()
endfunction()

# One precompiled header of Qt's common headers for every layer, compiled once. GCC takes it only
# where every macro it was compiled with is defined alike, so it is compiled with the fewest:
# QtCore's and ours (the layers add other modules' macros, which those headers never read).
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/quilta_layer_pch.cpp CONTENT "// Compiles the layers' precompiled header.\n")
add_library(quilta_layer_pch OBJECT ${PROJECT_BINARY_DIR}/quilta_layer_pch.cpp)
quilta_target_defaults(quilta_layer_pch)
set_target_properties(quilta_layer_pch PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_compile_definitions(quilta_layer_pch PRIVATE QUILTA_APP_LIBRARY)
target_link_libraries(quilta_layer_pch PRIVATE Qt6::Core)
target_precompile_headers(quilta_layer_pch PRIVATE ${QUILTA_PCH_HEADERS})

function(quilta_add_layer target)
  cmake_parse_arguments(L "" "UNITY_BATCH" "EXPOSE;LINKS;PRIVATE_LINKS" ${ARGN})
  add_library(${target} STATIC)
  quilta_target_defaults(${target})
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # Compiled as part of libquilta_app.so: its export macro marks what the library exports.
  target_compile_definitions(${target} PRIVATE QUILTA_APP_LIBRARY)
  set(root ${QUILTA_INCLUDE_ROOTS}/${target})
  foreach(path IN LISTS L_EXPOSE)
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    # Made anew at every configuration, so a moved source tree is followed.
    file(CREATE_LINK ${QUILTA_APP_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${L_LINKS} PRIVATE ${L_PRIVATE_LINKS})
  target_precompile_headers(${target} REUSE_FROM quilta_layer_pch)
  quilta_unity(${target})
  set_property(GLOBAL APPEND PROPERTY QUILTA_LAYERS ${target})
endfunction()

# Everything <target> links, directly or not (targets and plain library names), into <out>.
function(quilta_link_closure target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(TARGET ${item})
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        list(APPEND queue ${aliased})
      endif()
      get_target_property(type ${item} TYPE)
      set(deps)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${item} LINK_LIBRARIES)
        if(direct)
          list(APPEND deps ${direct})
        endif()
      endif()
      get_target_property(iface ${item} INTERFACE_LINK_LIBRARIES)
      if(iface)
        list(APPEND deps ${iface})
      endif()
      foreach(dep IN LISTS deps)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
        if(NOT dep MATCHES "^\\$<" AND NOT dep MATCHES "^-")
          list(APPEND queue ${dep})
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configuration when <target> or anything it links, directly or not, links <library>.
function(quilta_forbid_link target library)
  quilta_link_closure(${target} closure)
  if(library IN_LIST closure)
    message(FATAL_ERROR "${target} must not link ${library}, but it does (through its dependencies).")
  endif()
endfunction()

# The layers that draw (they link Qt's widgets) share a second, larger precompiled header: the
# common one plus Qt's widget and painting classes and coroutine tasks. It is compiled with the
# macros every widget layer has (QtCore's, QtGui's, QtWidgets' and ours). Call once every layer
# is declared.
function(quilta_use_widget_pch)
  add_library(quilta_widget_pch OBJECT ${PROJECT_BINARY_DIR}/quilta_layer_pch.cpp)
  quilta_target_defaults(quilta_widget_pch)
  set_target_properties(quilta_widget_pch PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_definitions(quilta_widget_pch PRIVATE QUILTA_APP_LIBRARY)
  target_link_libraries(quilta_widget_pch PRIVATE Qt6::Widgets QCoro6::Core)
  target_precompile_headers(quilta_widget_pch PRIVATE ${QUILTA_PCH_HEADERS} ${QUILTA_WIDGET_PCH_HEADERS})
  get_property(layers GLOBAL PROPERTY QUILTA_LAYERS)
  foreach(layer IN LISTS layers)
    quilta_link_closure(${layer} closure)
    if("Qt6::Widgets" IN_LIST closure AND "QCoro6::Core" IN_LIST closure)
      set_target_properties(${layer} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM quilta_widget_pch)
    endif()
  endforeach()
endfunction()
