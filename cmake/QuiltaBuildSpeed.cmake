# Build-speed settings that change no compiled code.

# Linking: lld, else gold, both several times faster than the default linker on our many test
# programs. QUILTA_LINKER picks one by hand ("default" keeps the compiler's own).
set(QUILTA_LINKER "auto" CACHE STRING "Linker: auto (lld, else gold), lld, gold, bfd or default")
include(CheckLinkerFlag)
set(quilta_linker "")
if(QUILTA_LINKER STREQUAL "auto")
  foreach(candidate lld gold)
    check_linker_flag(CXX "-fuse-ld=${candidate}" QUILTA_LINKER_HAS_${candidate})
    if(QUILTA_LINKER_HAS_${candidate})
      set(quilta_linker ${candidate})
      break()
    endif()
  endforeach()
elseif(NOT QUILTA_LINKER STREQUAL "default")
  set(quilta_linker ${QUILTA_LINKER})
endif()
if(quilta_linker)
  add_link_options(-fuse-ld=${quilta_linker})
endif()

# moc reads every header a class header includes, to learn macros. Through Qt's, the standard
# library's and the other system headers that is thousands of files per class, nearly all of moc's
# time (sixty times the rest), and none of it changes what moc writes for our classes: moc knows Qt's own keywords
# (signals, slots, Q_PROPERTY, Q_ENUM, …) without them. So moc runs through a wrapper that hands
# it only our own include folders. QUILTA_MOC_OWN_INCLUDES_ONLY=OFF gives moc every folder again.
option(QUILTA_MOC_OWN_INCLUDES_ONLY "Run moc with the project's own include folders only" ON)
function(quilta_use_fast_moc)
  if(NOT QUILTA_MOC_OWN_INCLUDES_ONLY)
    return()
  endif()
  get_target_property(real_moc Qt6::moc IMPORTED_LOCATION)
  set(wrapper ${PROJECT_BINARY_DIR}/tools/quilta-moc)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/tools/quilta-moc.in CONTENT [=[#!/bin/bash
# Runs moc with the project's own include folders only (see cmake/QuiltaBuildSpeed.cmake).
moc="@real_moc@"
own=() output=""
previous=""
for arg in "$@"; do
  case "$arg" in
    "-I@PROJECT_SOURCE_DIR@"|"-I@PROJECT_SOURCE_DIR@"/*|"-I@PROJECT_BINARY_DIR@"|"-I@PROJECT_BINARY_DIR@"/*) own+=("$arg") ;;
    -I*) ;;
    -o*) own+=("$arg"); [ "$arg" != "-o" ] && output="${arg#-o}" ;;
    *) own+=("$arg"); [ "$previous" = "-o" ] && output="$arg" ;;
  esac
  previous="$arg"
done
"$moc" "${own[@]}" && [ -z "$output" -o -s "$output" ] && exit 0
# A few constructs (raw strings inside an unexpanded macro call, say) make moc miss a class when
# it does not know the macro: then it writes nothing. Such a file gets the full include path.
exec "$moc" "$@"
]=] @ONLY)
  file(COPY_FILE ${PROJECT_BINARY_DIR}/tools/quilta-moc.in ${wrapper} ONLY_IF_DIFFERENT)
  file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  # Every target of ours with AUTOMOC, in every folder.
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_property(TARGET ${target} PROPERTY AUTOMOC_EXECUTABLE ${wrapper})
      endif()
    endforeach()
  endwhile()
endfunction()
