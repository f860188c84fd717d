# Which files a unity build compiles alone.

# velmora_unity_alone(<list file> [<source root>])
# Unity builds (the sanitizer and release presets: a cold build of each is
# about twice as fast) put a target's files together in batches. The files
# named in <list file>, one path from the source root a line, compile alone:
# each defines a file-local name another file of its target defines too, or
# includes a kernel body once per instruction set. The paths are read from
# <source root> (default: the project's own), so that a project built from a
# subfolder (the fuzz targets) reads the same list.
function(velmora_unity_alone list_file)
  set(root "${PROJECT_SOURCE_DIR}")
  if(ARGC GREATER 1)
    set(root "${ARGV1}")
  endif()
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list_file}")
  file(STRINGS "${list_file}" lines)
  set(alone)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    list(APPEND alone "${root}/${line}")
  endforeach()
  set_property(GLOBAL PROPERTY VELMORA_UNITY_ALONE "${alone}")
endfunction()

# Marks the listed files in the calling directory (source file properties
# are per directory).
function(velmora_apply_unity_alone)
  get_property(alone GLOBAL PROPERTY VELMORA_UNITY_ALONE)
  if(alone)
    set_source_files_properties(${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()
