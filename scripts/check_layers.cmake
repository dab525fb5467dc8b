# Checks that every include of the tree follows the layers the build states
# (README, "Layout"):
#   (a) a file may include the files of its own target and of the targets its
#       target may use: what it links with target_link_libraries, and what
#       those export (PUBLIC and INTERFACE links, transitively; a PRIVATE link
#       of a library is its own); a header that belongs to executables alone
#       (a helper of the tests, benches or tools of a folder, with no source
#       beside it) serves the files of its top folder;
#   (b) a program's folder (the folder of the executable of the same name:
#       wexla-1/, wexla-3d/, ...) holds that program only: no file outside it
#       includes its files, but the tests across the programs (tests/, fuzz/).
# A file belongs to the targets that compile it; a header to those of the
# source beside it with its name (x.h and x.cpp), else to the targets with
# sources in its folder or, failing that, in the nearest folder above. Files
# of no target of this build (the fuzz targets of a build without them) are
# not checked, nor includes that are not files of the tree.
#
#   cmake -D WEXLA_LAYERS=BUILD/wexla_layers.cmake -P scripts/check_layers.cmake
#
# WEXLA_LAYERS is written at configure time by cmake/wexla_layers.cmake. Names
# every include that crosses a layer, the rule and the links that would allow
# it; exits with a failure if there is one.
cmake_minimum_required(VERSION 3.20)
if(NOT WEXLA_LAYERS OR NOT EXISTS "${WEXLA_LAYERS}")
  message(FATAL_ERROR "check_layers: WEXLA_LAYERS=${WEXLA_LAYERS} is not a file: configure the build first "
                      "(cmake -S . -B build), then -D WEXLA_LAYERS=build/wexla_layers.cmake")
endif()
include("${WEXLA_LAYERS}")

set(cross_program_folders tests fuzz)

# Owners: of each source, and of each folder with sources.
foreach(target IN LISTS WEXLA_TARGETS)
  foreach(file IN LISTS WEXLA_${target}_SOURCES)
    list(APPEND owners_${file} "${target}")
    cmake_path(GET file PARENT_PATH folder)
    list(APPEND folder_owners_${folder} "${target}")
  endforeach()
endforeach()

# Program folders: a top folder with an executable of its name.
set(program_folders)
foreach(target IN LISTS WEXLA_TARGETS)
  if(WEXLA_${target}_TYPE STREQUAL "EXECUTABLE" AND WEXLA_${target}_FOLDER STREQUAL target)
    list(APPEND program_folders "${target}")
  endif()
endforeach()

function(owners_of file out)
  if(DEFINED owners_${file})
    set(${out} ${owners_${file}} PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "\\.h$" ".cpp" source "${file}")
  if(DEFINED owners_${source})
    set(${out} ${owners_${source}} PARENT_SCOPE)
    return()
  endif()
  cmake_path(GET file PARENT_PATH folder)
  while(NOT folder STREQUAL "")
    if(DEFINED folder_owners_${folder})
      set(found ${folder_owners_${folder}})
      list(REMOVE_DUPLICATES found)
      set(${out} ${found} PARENT_SCOPE)
      return()
    endif()
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(top_folder file out)
  string(REGEX REPLACE "/.*" "" top "${file}")
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

set(queue)
foreach(target IN LISTS WEXLA_TARGETS)
  list(APPEND queue ${WEXLA_${target}_SOURCES})
endforeach()
list(REMOVE_DUPLICATES queue)
set(seen ${queue})
set(failures 0)
set(checked 0)
while(queue)
  list(POP_FRONT queue file)
  if(NOT file MATCHES "\\.(cpp|h)$" OR NOT EXISTS "${WEXLA_TOP}/${file}")
    continue()
  endif()
  owners_of("${file}" owners)
  if(NOT owners)
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  top_folder("${file}" file_top)
  cmake_path(GET file PARENT_PATH file_folder)
  set(uses)
  foreach(owner IN LISTS owners)
    list(APPEND uses ${WEXLA_${owner}_USES})
  endforeach()
  file(STRINGS "${WEXLA_TOP}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" include "${line}")
    # As the compiler finds it: beside the file first, then from the top.
    if(file_folder STREQUAL "")
      set(beside "${include}")
    else()
      set(beside "${file_folder}/${include}")
    endif()
    cmake_path(NORMAL_PATH beside)
    if(EXISTS "${WEXLA_TOP}/${beside}" AND NOT IS_DIRECTORY "${WEXLA_TOP}/${beside}")
      set(included "${beside}")
    elseif(EXISTS "${WEXLA_TOP}/${include}" AND NOT IS_DIRECTORY "${WEXLA_TOP}/${include}")
      set(included "${include}")
    else()
      continue()
    endif()
    if(NOT included IN_LIST seen)
      list(APPEND seen "${included}")
      list(APPEND queue "${included}")
    endif()
    owners_of("${included}" included_owners)
    if(NOT included_owners)
      continue()
    endif()
    top_folder("${included}" included_top)
    string(REPLACE ";" ", " owners_text "${owners}")
    string(REPLACE ";" ", " included_text "${included_owners}")
    if(included_top IN_LIST program_folders AND NOT included_top STREQUAL file_top
       AND NOT file_top IN_LIST cross_program_folders)
      message(SEND_ERROR "check_layers: ${file} includes \"${include}\", a file of the program folder "
                         "${included_top}/: a program's files are for its own folder (rule (b); the tests "
                         "across the programs, in tests/ and fuzz/, excepted). What two programs share "
                         "belongs in a library.")
      math(EXPR failures "${failures} + 1")
      continue()
    endif()
    set(allowed FALSE)
    set(executables_only TRUE)
    foreach(owner IN LISTS included_owners)
      if(owner IN_LIST uses)
        set(allowed TRUE)
      endif()
      if(NOT WEXLA_${owner}_TYPE STREQUAL "EXECUTABLE")
        set(executables_only FALSE)
      endif()
    endforeach()
    # A header of executables alone (a helper of a folder's tests, benches
    # and tools, with no source beside it) serves that top folder.
    string(REGEX REPLACE "\\.h$" ".cpp" included_source "${included}")
    if(executables_only AND included_top STREQUAL file_top AND NOT DEFINED owners_${included}
       AND NOT DEFINED owners_${included_source})
      set(allowed TRUE)
    endif()
    if(NOT allowed AND executables_only)
      message(SEND_ERROR "check_layers: ${file} (target ${owners_text}) includes \"${include}\", a file of the "
                         "executable ${included_text}, which no other target links (rule (a)): what ${owners_text} "
                         "needs of it belongs in ${owners_text}'s own files or in a library below both.")
      math(EXPR failures "${failures} + 1")
    elseif(NOT allowed)
      message(SEND_ERROR "check_layers: ${file} (target ${owners_text}) includes \"${include}\", a file of "
                         "${included_text}, which ${owners_text} does not link: a file includes only its own "
                         "target's files and those of the targets it links, directly or through their PUBLIC "
                         "links (rule (a)). Link ${included_text} in ${file_top}/CMakeLists.txt if the layers "
                         "allow it (README, \"Layout\"), or move the code to the layer it belongs to.")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endwhile()
list(LENGTH WEXLA_TARGETS target_count)
if(failures GREATER 0)
  message(FATAL_ERROR "check_layers: ${failures} include(s) cross a layer")
endif()
message(STATUS "the includes of ${checked} files of ${target_count} targets follow the layers of the links")
