# Shared build rules.

# A sound server address that leads nowhere, for tests that do not declare
# that they play or record.
set(VELMORA_NO_SOUND_SERVER "PULSE_SERVER=unix:/nonexistent/velmora-test-without-sound")

function(velmora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(CMAKE_UNITY_BUILD)
    # In a unity batch every file but the first reads as a header, so each
    # file's own internal types would warn when a coroutine frame holds one.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  if(VELMORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# velmora_add_test(<name> SOURCES files... [LIBS libs...] [LABELS labels...]
#                  [NEEDS_DISPLAY] [NEEDS_AUDIO] [NEEDS_KEYRING] [TIMEOUT seconds]
#                  [ARGS args...])
# One GoogleTest executable, run by CTest as one test (with ARGS on its
# command line). It links the lowest layer that holds every program header
# its sources include, and carries that layer's name as a label. Tests
# without NEEDS_DISPLAY run on the offscreen platform; every test is a test
# host.
function(velmora_add_test name)
  cmake_parse_arguments(T "NEEDS_DISPLAY;NEEDS_AUDIO;NEEDS_KEYRING" "TIMEOUT" "SOURCES;LIBS;LABELS;ARGS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  velmora_apply_unity_alone()
  velmora_test_layer(layer ${T_SOURCES})
  if(layer STREQUAL "support" OR layer STREQUAL "domain")
    set(main velmora_testmain_support)
  else()
    set(main velmora_testmain_gui)
  endif()
  target_link_libraries(${name} PRIVATE ${main} velmora_testsupport velmora_${layer} ${T_LIBS})
  # Tests on the display may drive the window manager and a text window.
  if(T_NEEDS_DISPLAY)
    target_link_libraries(${name} PRIVATE velmora_testsupport_desktop)
  endif()
  list(APPEND T_LABELS ${layer})
  velmora_warnings(${name})
  add_test(NAME ${name} COMMAND ${name} ${T_ARGS})
  set(env "VELMORA_TEST_HOST=1")
  if(NOT T_NEEDS_DISPLAY)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  else()
    # The display's keyboard and clipboard are shared: one such test at a time.
    # They also race real deadlines against other processes (focus, paste,
    # accessibility requests), which a machine busy with the other tests can
    # miss: they run alone.
    set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK x11_display)
    set_property(TEST ${name} PROPERTY RUN_SERIAL TRUE)
  endif()
  if(T_NEEDS_AUDIO)
    # The test sound server's defaults, streams and microphone FIFO are shared.
    set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK pulseaudio)
  else()
    # Whatever else plays (a cue, a preview) would land in the monitor that a
    # recording test is listening to: the rest reach no sound server at all.
    list(APPEND env "${VELMORA_NO_SOUND_SERVER}")
  endif()
  if(T_NEEDS_KEYRING)
    # The application's own entries in the test session's Secret Service
    # (its service name is fixed): one test at a time writes and reads them.
    set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK secret_service)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# velmora_add_shot_tests(<program> FILTER <gtest filter> [ENVIRONMENT VAR=value...]
#                        [TIMEOUT seconds])
# One CTest test per page prefix of the design preview's shots
# (resources/design-preview/shots.tsv; a row's prefix is its name up to the
# first "-"), named <program>.<prefix>. Each runs the GoogleTest tests of
# FILTER in <program> with VELMORA_SHOT_PREFIX=<prefix> and ENVIRONMENT, on
# the offscreen platform. A row of a new prefix reconfigures the build and
# brings its test along. <program> is a velmora_add_test program whose own
# test leaves FILTER out (ARGS --gtest_filter=-<FILTER>).
function(velmora_add_shot_tests program)
  cmake_parse_arguments(T "" "FILTER;TIMEOUT" "ENVIRONMENT" ${ARGN})
  set(manifest "${PROJECT_SOURCE_DIR}/resources/design-preview/shots.tsv")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${manifest}")
  file(STRINGS "${manifest}" rows)
  set(prefixes)
  foreach(row IN LISTS rows)
    if(row MATCHES "^#" OR NOT row MATCHES "\t")
      continue()
    endif()
    string(REGEX MATCH "^[^\t-]+" prefix "${row}")
    if(prefix)
      list(APPEND prefixes "${prefix}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES prefixes)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 900)
  endif()
  get_test_property(${program} LABELS labels)
  foreach(prefix IN LISTS prefixes)
    set(test "${program}.${prefix}")
    add_test(NAME ${test} COMMAND ${program} --gtest_filter=${T_FILTER})
    set(env VELMORA_TEST_HOST=1 QT_QPA_PLATFORM=offscreen VELMORA_SHOT_PREFIX=${prefix}
        "${VELMORA_NO_SOUND_SERVER}" ${T_ENVIRONMENT})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
    if(labels)
      set_tests_properties(${test} PROPERTIES LABELS "${labels}")
    endif()
  endforeach()
endfunction()

# velmora_split_test(<program> CASES <name>... [TIMEOUT seconds])
# Runs the parameterised cases of <program> whose names end in /<name> as a
# test each (<program>.<name>), with the program's own environment, locks and
# labels: each case gets its own time bound. The program's own test is given a
# filter for the cases not named (velmora_add_test's ARGS).
function(velmora_split_test program)
  cmake_parse_arguments(T "" "TIMEOUT" "CASES" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set(properties ENVIRONMENT RESOURCE_LOCK RUN_SERIAL LABELS)
  foreach(property IN LISTS properties)
    get_test_property(${program} ${property} value_${property})
  endforeach()
  foreach(case IN LISTS T_CASES)
    set(test "${program}.${case}")
    add_test(NAME ${test} COMMAND ${program} --gtest_filter=*/${case})
    set_tests_properties(${test} PROPERTIES TIMEOUT ${T_TIMEOUT})
    foreach(property IN LISTS properties)
      if(value_${property})
        set_tests_properties(${test} PROPERTIES ${property} "${value_${property}}")
      endif()
    endforeach()
  endforeach()
endfunction()

# velmora_unity_alone(<list file>)
# Unity builds (the sanitizer and release presets: a cold build of each is
# about twice as fast) put a target's files together in batches. The files
# named in <list file>, one path from the source root a line, compile alone:
# each defines a file-local name another file of its target defines too, or
# includes a kernel body once per instruction set.
function(velmora_unity_alone list_file)
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list_file}")
  file(STRINGS "${list_file}" lines)
  set(alone)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    list(APPEND alone "${PROJECT_SOURCE_DIR}/${line}")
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
