# Shared build rules.
include("${CMAKE_CURRENT_LIST_DIR}/UnityBatches.cmake")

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
#                  [NEEDS_DISPLAY] [NEEDS_AUDIO] [NEEDS_KEYRING] [NEEDS_SWAY]
#                  [NEEDS_GNOME] [TIMEOUT seconds] [ARGS args...])
# One CTest test of GoogleTest cases. It links the lowest layer that holds
# every program header its sources include, and carries that layer's name as
# a label. Tests without NEEDS_DISPLAY run on the offscreen platform; every
# test is a test host. NEEDS_SWAY adds a headless Wayland compositor (sway)
# to the display's set (WAYLAND_DISPLAY, SWAYSOCK); NEEDS_GNOME a headless
# GNOME session (scripts/with-gnome-session), whose tests skip where GNOME
# is not installed.
#
# The tests of one folder that share a layer and the services they need are
# linked into one program (velmora_group_program): <name> is then an object
# library of their sources, and the test runs the program with a filter for
# the suites its sources define. A test with ARGS, one whose suite another
# test of the program already defines, and one that registers a global
# environment keep a program of their own.
function(velmora_add_test name)
  cmake_parse_arguments(T "NEEDS_DISPLAY;NEEDS_AUDIO;NEEDS_KEYRING;NEEDS_SWAY;NEEDS_GNOME" "TIMEOUT" "SOURCES;LIBS;LABELS;ARGS" ${ARGN})
  if(T_NEEDS_SWAY OR T_NEEDS_GNOME)
    set(T_NEEDS_DISPLAY TRUE)
  endif()
  velmora_test_layer(layer ${T_SOURCES})
  if(layer STREQUAL "support" OR layer STREQUAL "domain")
    set(main velmora_testmain_support)
    set(pch velmora_testpch_support)
  else()
    set(main velmora_testmain_gui)
    set(pch velmora_testpch_gui)
  endif()
  set(libs ${main} velmora_testsupport velmora_${layer} ${T_LIBS})
  # Tests on the display may drive the window manager and a text window.
  if(T_NEEDS_DISPLAY)
    list(APPEND libs velmora_testsupport_desktop)
  endif()
  list(APPEND T_LABELS ${layer})

  # A test of the desktop's services runs inside a set of its own (display,
  # window manager, buses, keyring, sound server), so such tests run side by
  # side without sharing a keyboard, a clipboard or a sound server.
  set(wrapper "")
  set(kind "")
  foreach(need IN ITEMS DISPLAY AUDIO KEYRING SWAY GNOME)
    if(T_NEEDS_${need})
      string(TOLOWER "_${need}" suffix)
      string(APPEND kind "${suffix}")
    endif()
  endforeach()
  if("services" IN_LIST T_LABELS)
    string(APPEND kind "_services")
  endif()
  if(kind)
    set(wrapper "${PROJECT_SOURCE_DIR}/scripts/with-test-services")
    if(NOT T_NEEDS_AUDIO)
      list(APPEND wrapper --without-sound)
    endif()
    if(T_NEEDS_SWAY)
      list(APPEND wrapper --sway)
    endif()
    if(T_NEEDS_GNOME)
      list(APPEND wrapper "${PROJECT_SOURCE_DIR}/scripts/with-gnome-session")
    endif()
  endif()

  set(program "")
  if(NOT T_ARGS)
    velmora_group_program(program "${layer}${kind}" ${T_SOURCES})
  endif()
  if(program)
    _velmora_add_grouped_test(${name} ${program} "${libs}" ${T_SOURCES})
    velmora_moc_when_needed(${name} ${T_SOURCES})
    velmora_reuse_test_headers(${name} ${pch})
    get_property(filter TARGET ${name} PROPERTY VELMORA_TEST_FILTER)
    set(command ${wrapper} $<TARGET_FILE:${program}> --gtest_filter=${filter})
  else()
    add_executable(${name} ${T_SOURCES})
    velmora_moc_when_needed(${name} ${T_SOURCES})
    velmora_apply_unity_alone()
    target_link_libraries(${name} PRIVATE ${libs})
    velmora_warnings(${name})
    velmora_reuse_test_headers(${name} ${pch})
    set(command ${wrapper} $<TARGET_FILE:${name}> ${T_ARGS})
  endif()
  add_test(NAME ${name} COMMAND ${command})
  # For a second run of the same cases (another environment, split cases).
  set_property(TARGET ${name} PROPERTY VELMORA_TEST_WRAPPER "${wrapper}")
  set_property(TARGET ${name} PROPERTY VELMORA_TEST_COMMAND "${command}")

  set(env "VELMORA_TEST_HOST=1")
  if(NOT T_NEEDS_DISPLAY)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(T_NEEDS_SWAY OR T_NEEDS_GNOME)
    # The program's windows are X11 windows in a Wayland session too.
    list(APPEND env "QT_QPA_PLATFORM=xcb")
  endif()
  if(NOT T_NEEDS_AUDIO)
    # Whatever else plays (a cue, a preview) must reach no sound server.
    list(APPEND env "${VELMORA_NO_SOUND_SERVER}")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  if(NOT wrapper AND (layer STREQUAL "support" OR layer STREQUAL "domain"))
    # The support and domain layers must hold with no desktop at all: no
    # display, no session bus, no sound server.
    set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION
      "DISPLAY=unset:;WAYLAND_DISPLAY=unset:;XAUTHORITY=unset:;DBUS_SESSION_BUS_ADDRESS=set:unix:path=/nonexistent")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # A long bound marks a long test: CTest starts those first, so that none
  # is left running alone at the end.
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} COST ${T_TIMEOUT} LABELS "${T_LABELS}")
endfunction()

# velmora_moc_when_needed(<target> sources...)
# The tests build without moc (tests/CMakeLists.txt): run for each of a
# hundred test targets, it added a scan and a compiled file of its own to
# each, where five files declare a class of their own for it. A target whose
# listed sources declare one (Q_OBJECT, Q_GADGET, Q_NAMESPACE) gets moc.
function(velmora_moc_when_needed target)
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(STRINGS "${path}" declared REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
    if(declared)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
      return()
    endif()
  endforeach()
endfunction()

# velmora_group_program(<out> <kind> sources...)
# The program of this folder's tests of <kind> that the sources can join, or
# "" when they keep a program of their own.
function(velmora_group_program out kind)
  set(${out} "" PARENT_SCOPE)
  file(RELATIVE_PATH area "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX REPLACE "[^A-Za-z0-9]+" "_" area "${area}")
  string(TOLOWER "${area}_${kind}_tests" program)
  get_property(claimed GLOBAL PROPERTY VELMORA_SUITES_${program})
  foreach(source IN LISTS ARGN)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    _velmora_suites_of(suites global "${source}")
    if(global)
      return()
    endif()
    foreach(suite IN LISTS suites)
      if(suite IN_LIST claimed)
        return()
      endif()
    endforeach()
  endforeach()
  set(${out} "${program}" PARENT_SCOPE)
endfunction()

# The GoogleTest suites <source> defines, and whether it registers a global
# environment.
function(_velmora_suites_of out global source)
  file(READ "${source}" text)
  string(REGEX MATCHALL "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\([ \t\r\n]*[A-Za-z_0-9]+" found "${text}")
  set(suites)
  foreach(match IN LISTS found)
    string(REGEX REPLACE ".*\\([ \t\r\n]*" "" suite "${match}")
    list(APPEND suites "${suite}")
  endforeach()
  set(${out} "${suites}" PARENT_SCOPE)
  if(text MATCHES "AddGlobalTestEnvironment")
    set(${global} TRUE PARENT_SCOPE)
  else()
    set(${global} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The sources of <name> as an object library linked into <program>, and the
# filter of the suites they define (the target's VELMORA_TEST_FILTER).
function(_velmora_add_grouped_test name program libs)
  get_property(compiled GLOBAL PROPERTY VELMORA_SOURCES_${program})
  set(sources)
  set(suites)
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    # A fake or fixture two tests compile is linked into the program once.
    if(path IN_LIST compiled)
      continue()
    endif()
    list(APPEND sources "${source}")
    if(path MATCHES "\\.cpp$")
      set_property(GLOBAL APPEND PROPERTY VELMORA_SOURCES_${program} "${path}")
      _velmora_suites_of(defined global "${path}")
      list(APPEND suites ${defined})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  set_property(GLOBAL APPEND PROPERTY VELMORA_SUITES_${program} ${suites})
  add_library(${name} OBJECT ${sources})
  velmora_apply_unity_alone()
  target_link_libraries(${name} PRIVATE ${libs})
  velmora_warnings(${name})
  if(NOT TARGET ${program})
    add_executable(${program} "${PROJECT_SOURCE_DIR}/tests/support/NoSources.cpp")
    set_property(GLOBAL APPEND PROPERTY VELMORA_GROUP_PROGRAMS ${program})
    set_property(TARGET ${program} PROPERTY VELMORA_GROUP_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  target_link_libraries(${program} PRIVATE ${name})
  set(filter)
  foreach(suite IN LISTS suites)
    list(APPEND filter "${suite}.*" "*/${suite}.*" "${suite}/*")
  endforeach()
  list(JOIN filter ":" filter)
  set_property(TARGET ${name} PROPERTY VELMORA_TEST_FILTER "${filter}")
  set_property(TARGET ${program} APPEND PROPERTY VELMORA_GROUP_FILTERS "${filter}")
endfunction()

# velmora_add_group_checks()
# For every grouped program, a test that each of its cases belongs to one of
# its tests' filters: a case the filters miss would never run.
function(velmora_add_group_checks)
  get_property(programs GLOBAL PROPERTY VELMORA_GROUP_PROGRAMS)
  foreach(program IN LISTS programs)
    get_property(filters TARGET ${program} PROPERTY VELMORA_GROUP_FILTERS)
    list(JOIN filters ":" filter)
    add_test(NAME ${program}.every_case_runs
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> "-DFILTER=${filter}"
                     -P "${PROJECT_SOURCE_DIR}/cmake/CheckGroupFilters.cmake")
    set_tests_properties(${program}.every_case_runs PROPERTIES
      ENVIRONMENT "VELMORA_TEST_HOST=1;QT_QPA_PLATFORM=offscreen;${VELMORA_NO_SOUND_SERVER}"
      LABELS support TIMEOUT 120)
  endforeach()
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
      math(EXPR rows_${prefix} "${rows_${prefix}}0 / 10 + 1")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES prefixes)
  if(NOT T_TIMEOUT)
    # A page of many rows took 11 minutes on a machine at load 50.
    set(T_TIMEOUT 1800)
  endif()
  get_test_property(${program} LABELS labels)
  foreach(prefix IN LISTS prefixes)
    set(test "${program}.${prefix}")
    add_test(NAME ${test} COMMAND ${program} --gtest_filter=${T_FILTER})
    set(env VELMORA_TEST_HOST=1 QT_QPA_PLATFORM=offscreen VELMORA_SHOT_PREFIX=${prefix}
        "${VELMORA_NO_SOUND_SERVER}" ${T_ENVIRONMENT})
    # Pages of many rows are the longest tests of a run: they start first.
    math(EXPR cost "${rows_${prefix}} * 30")
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT} COST ${cost})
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
  set(properties ENVIRONMENT ENVIRONMENT_MODIFICATION RESOURCE_LOCK LABELS)
  get_target_property(wrapper ${program} VELMORA_TEST_WRAPPER)
  foreach(property IN LISTS properties)
    get_test_property(${program} ${property} value_${property})
  endforeach()
  foreach(case IN LISTS T_CASES)
    set(test "${program}.${case}")
    add_test(NAME ${test} COMMAND ${wrapper} $<TARGET_FILE:${program}> --gtest_filter=*/${case})
    set_tests_properties(${test} PROPERTIES TIMEOUT ${T_TIMEOUT} COST ${T_TIMEOUT})
    foreach(property IN LISTS properties)
      if(value_${property})
        set_tests_properties(${test} PROPERTIES ${property} "${value_${property}}")
      endif()
    endforeach()
  endforeach()
endfunction()
